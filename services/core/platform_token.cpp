// The delivery platform's access token for the tills: a cached token while
// it is valid, otherwise a retailer sign-in whose token is cached for the
// next callers. Every failure answers {"error": <message>}.
#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

#include "data/json/json_reader.h"
#include "data/json/json_status.h"
#include "data/json/json_value.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/online_presales_sql.h"
#include "services/endpoint_kit/edge_values.h"
#include "util/download.h"
#include "util/program_folder.h"

namespace zelto::core {

namespace {

constexpr std::string_view kSignInPath = "api/cpgops-integrations/retailers/sign-in";
constexpr std::string_view kNoData = "Nenhum dado retornado";

// The retailer's credentials as the platform expects them, sent unchanged.
std::string SignInBody() {
    const std::string path = GetProgramFolder() + "rappi-login.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::system_error(errno, std::generic_category(), "cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string FirstValue(std::string_view sql, std::string_view field, Connection& connection) {
    DataSet rows;
    OpenQuery(rows, sql, &connection);
    if (rows.IsEmpty()) return "";
    rows.First();
    return rows[field].AsString();
}

struct Token {
    std::string token;
    int64_t lifetime = 0;
};

// Signs in and stores the token; an empty answer gives no token and stores
// nothing. The database computes the expiry from its own clock, the one the
// cache lookup compares with.
Token SignIn(std::string_view address, Connection& connection) {
    const std::string answer = HttpPostJson(std::string(address) + std::string(kSignInPath), SignInBody());
    if (answer.empty()) return {};
    const nlohmann::ordered_json reply = ParseJson(answer);
    // The lifetime goes to a whole-number column (validadetoken, INT): a
    // fraction or a number past it would be stored as another lifetime.
    const EdgeNumber<int64_t> lifetime = ReadWholeNumber(reply.at("expiresIn"), kInt32Column, NumberTexts::kRefused);
    if (!lifetime.Ok())
        throw EdgeValueError("\"expiresIn\" " + JsonText(reply.at("expiresIn")) + " fora do intervalo aceito");
    Token token{reply.at("accessToken").get<std::string>(), lifetime.value};
    Transaction transaction = BeginConnectionTransaction(connection);
    ExecuteSQL(StorePlatformTokenSql(token.token, token.lifetime), &connection);
    transaction.Commit();
    return token;
}

std::string TokenReply(std::string_view empresa_id) {
    auto connection = NewDatabaseConnection();
    const std::string address = FirstValue(PlatformAddressSql(), "variavel", *connection);
    Token token;
    DataSet cached;
    OpenQuery(cached, CachedPlatformTokenSql(), connection.get());
    const std::string store_id = FirstValue(PlatformStoreSql(empresa_id), "integracao_id", *connection);
    if (!cached.IsEmpty()) {
        cached.First();
        // The lifetime given at sign-in, not the time left.
        token = {cached["token"].AsString(), cached["validadetoken"].AsInt()};
    } else {
        token = SignIn(address, *connection);
    }
    if (token.token.empty()) return JsonSingleValue("error", kNoData);
    JsonValue reply = JsonValue::Object();
    reply["url"] = address;
    reply["accessToken"] = token.token;
    reply["expiresIn"] = token.lifetime;
    reply["store_id"] = store_id;
    return reply.Text();
}

}  // namespace

std::string GetRappiToken(std::string_view empresa_id) {
    try {
        return TokenReply(empresa_id);
    } catch (const std::exception& e) {
        return JsonSingleValue("error", e.what());
    }
}

}  // namespace zelto::core
