/*
 * Builds the user reply from the current row of a user query. The picture is cached first through
 * EnsureImageCached, so "image" is empty when the id is empty, cannot name a file, or has no
 * stored bytes.
 */
#include "services/endpoint_kit/session_token_reply.h"

#include "data/json/json_writer.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto {

std::string UserReplyJson(DataSet& user, std::string_view token, Connection& connection) {
    const std::string image_id = user.FieldByName("imagem_id").AsString();
    std::string image;
    // The URL names the file ImageCachePath writes, under the static web root, and is set only
    // once that file exists.
    if (EnsureImageCached(image_id, connection)) image = "/zelto/public/img/" + image_id + ".jpg";

    std::string out;
    JsonWriter w(out);
    w.BeginObject().Key("success").Bool(true).Key("data").BeginObject();
    w.Key("id").String(user.FieldByName("usuario_id").AsString());
    w.Key("login").String(user.FieldByName("login").AsString());
    w.Key("token").String(token);
    w.Key("email").String(user.FieldByName("emailcontato").AsString());
    w.Key("empresa_id").String(user.FieldByName("empresa_id").AsString());
    w.Key("image").String(image);
    w.EndObject().EndObject();
    return out;
}

}  // namespace zelto
