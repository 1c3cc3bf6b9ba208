// The waiter app's endpoint, mounted at "/restaurante/*".
#pragma once

#include "web/restful_component.h"

namespace zelto {

class TRestauranteServer : public web::TRestfulComponent {
public:
    static constexpr const char* kClassName = "TRestauranteServer";
    void Init(const web::IWebComponentConfig& config) override;

private:
    void Inicio(web::Request& request, web::Response& response);
    void Mesas(web::Request& request, web::Response& response);
    void Mesa(web::Request& request, web::Response& response);
    void Comandas(web::Request& request, web::Response& response);
    void Comanda(web::Request& request, web::Response& response);
    void Produtos(web::Request& request, web::Response& response);
    void NavegacaoCategoria(web::Request& request, web::Response& response);
    void Pedido(web::Request& request, web::Response& response);
    void Pedidos(web::Request& request, web::Response& response);
    void Pagamento(web::Request& request, web::Response& response);
    void FecharMesa(web::Request& request, web::Response& response);
    void Impressao(web::Request& request, web::Response& response);
};

}  // namespace zelto
