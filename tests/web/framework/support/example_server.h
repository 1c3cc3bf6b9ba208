// A small endpoint that registers its routes the way the service's endpoints
// do, so that every routing rule is exercised through real HTTP.
#pragma once

#include "web/restful_component.h"

namespace zelto::web::test {

class TExampleServer : public TRestfulComponent {
public:
    static constexpr const char* kClassName = "TExampleServer";
    void Init(const IWebComponentConfig& config) override;

private:
    void Inicio(Request& request, Response& response);
    void Pessoa(Request& request, Response& response);
    void ComBarra(Request& request, Response& response);
    void SemBarra(Request& request, Response& response);
    void Param(Request& request, Response& response);
    void Latin(Request& request, Response& response);
    void Falha(Request& request, Response& response);
    void FalhaJson(Request& request, Response& response);
    void Mesas(Request& request, Response& response);
    void Gravar(Request& request, Response& response);
    void Upload(Request& request, Response& response);
};

// An endpoint whose Init registers one route twice: it stays stopped.
class TDuplicateServer : public TRestfulComponent {
public:
    static constexpr const char* kClassName = "TDuplicateServer";
    void Init(const IWebComponentConfig& config) override;
};

}  // namespace zelto::web::test
