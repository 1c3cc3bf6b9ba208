/*
 * Turns each EndpointRoute row into a web framework handler. The handler checks the caller against
 * the row's token rule, runs whichever operation the row's RouteReply holds, and writes the result
 * in the row's reply form. The factories (Text, Done, Spooled, Own, and the rest) fill a
 * RouteReply with a form and exactly one operation. Registration walks a table and binds one
 * handler to each row.
 */
#include "services/endpoint_kit/route_table.h"

#include <stdexcept>

#include "data/json/json_reader.h"
#include "data/json/json_status.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/request_body.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

namespace {

RouteReply Form(ReplyForm form, TextOperation operation) {
    RouteReply reply;
    reply.form = form;
    reply.operation = std::move(operation);
    return reply;
}

RouteReply Form(ReplyForm form, JsonBodyOperation operation) {
    RouteReply reply;
    reply.form = form;
    reply.json_body_operation = std::move(operation);
    return reply;
}

// kSpooled and kOwn share the plain UTF-8 path here. RouteHandler dispatches those forms before
// reaching Answer, so for them Answer only writes Admit's refusal text. With kTextOrNothing, an
// empty text leaves the response untouched.
void Answer(ReplyForm form, web::Response& response, std::string text) {
    switch (form) {
        case ReplyForm::kDone: ReplyUtf8(response, DoneOrFailureReply(text)); return;
        case ReplyForm::kTextOrNothing:
            if (!text.empty()) ReplyUtf8(response, std::move(text));
            return;
        case ReplyForm::kNoCharSet: response.set_content(std::move(text)); return;
        case ReplyForm::kText:
        case ReplyForm::kSpooled:
        case ReplyForm::kOwn: ReplyUtf8(response, std::move(text)); return;
    }
}

std::string CallerToken(const TokenRule& rule, const web::Request& request) {
    return rule.source == TokenSource::kHeader ? AuthToken(request) : std::string(request.param("token"));
}

// True when the caller may go on; otherwise the refusal is answered (or raised).
bool Admit(const EndpointRoute& route, web::Request& request, web::Response& response) {
    const TokenRule& rule = route.token;
    // A null accepts admits every caller without reading a token. Otherwise the token is read from
    // the header or the parameter, as the rule says, and passed to accepts.
    if (rule.AnyCaller() || rule.accepts(CallerToken(rule, request))) return true;
    // kFailure throws, so this function never returns false for it. kNoAnswer matches none of the
    // branches and returns false with the response left unwritten.
    if (rule.refusal == Refusal::kFailure) throw std::runtime_error(std::string(rule.refusal_text));
    if (rule.refusal == Refusal::kStatusReply || rule.refusal == Refusal::kCodedReply)
        ReplyUtf8(response, RefusalReply(route));
    if (rule.refusal == Refusal::kReply) Answer(route.reply.form, response, std::string(rule.refusal_text));
    return false;
}

}  // namespace

RouteReply Text(TextOperation operation) { return Form(ReplyForm::kText, std::move(operation)); }
RouteReply Text(JsonBodyOperation operation) { return Form(ReplyForm::kText, std::move(operation)); }
RouteReply Done(TextOperation operation) { return Form(ReplyForm::kDone, std::move(operation)); }
RouteReply Done(JsonBodyOperation operation) { return Form(ReplyForm::kDone, std::move(operation)); }
RouteReply TextOrNothing(TextOperation operation) { return Form(ReplyForm::kTextOrNothing, std::move(operation)); }
RouteReply NoCharSet(TextOperation operation) { return Form(ReplyForm::kNoCharSet, std::move(operation)); }

RouteReply Spooled(SpooledOperation operation) {
    RouteReply reply;
    reply.form = ReplyForm::kSpooled;
    reply.spooled_operation = std::move(operation);
    return reply;
}

RouteReply Own(web::TRouteProc handler) {
    RouteReply reply;
    reply.form = ReplyForm::kOwn;
    reply.own = std::move(handler);
    return reply;
}

std::string RefusalReply(const EndpointRoute& route) {
    const TokenRule& rule = route.token;
    switch (rule.refusal) {
        case Refusal::kStatusReply: return JsonResultMessage2(false, rule.refusal_text);
        case Refusal::kCodedReply: return JsonResultMessage(rule.refusal_code, rule.refusal_text);
        case Refusal::kReply:
            switch (route.reply.form) {
                case ReplyForm::kDone: return DoneOrFailureReply(rule.refusal_text);
                default: return std::string(rule.refusal_text);
            }
        case Refusal::kFailure:
        case Refusal::kNoAnswer: break;
    }
    return std::string();
}

web::TRouteProc RouteHandler(const EndpointRoute& route) {
    // The lambda captures the row by reference, so the row must outlive every handler registered
    // from it.
    return [&route](web::Request& request, web::Response& response) {
        const RouteReply& reply = route.reply;
        if (reply.json_body_operation) {
            // The body is taken from the request, leaving the request's body empty, and parsed
            // before Admit runs, so parsing happens even for callers the rule then refuses.
            const auto body = ParseJson(ReadStreamText(request));
            if (!Admit(route, request, response)) return;
            Answer(reply.form, response, reply.json_body_operation(request, body));
            return;
        }
        if (!Admit(route, request, response)) return;
        // For kOwn and kSpooled the operation member is an empty std::function. These forms must
        // be dispatched here, or the last line would call the empty function and throw
        // std::bad_function_call.
        if (reply.form == ReplyForm::kOwn) {
            reply.own(request, response);
            return;
        }
        if (reply.form == ReplyForm::kSpooled) {
            ReplySpooled(response, reply.spooled_operation(request));
            return;
        }
        Answer(reply.form, response, reply.operation(request));
    };
}

void TEndpointComponent::RegisterRoutes(const RouteTable& table) {
    // Each row is registered as its own one-element route list, and its handler is bound to that
    // row in the table.
    for (const EndpointRoute& route : table) Routes({{route.path, route.produces, route.method, RouteHandler(route)}});
}

}  // namespace zelto
