// The employee app's start page and the sample pins its map is tried with.
// Neither reads the database: both answer while it is unreachable, which is
// what a first check of a new installation needs.
#include <array>

#include "data/json/json_writer.h"
#include "services/jobs/operations.h"

namespace zelto::jobs {

namespace {

// One delivery listed under a pin. Value is written as a JSON number and every other member as a
// string.
struct SampleOrder {
    const char* order;
    const char* customer;
    double value;
    const char* doc;
};

// A sample map pin. Lat and lng are decimal degrees. Battery holds an icon path, while
// battery_level holds the percentage shown, as text. Balance always holds exactly two orders.
struct SamplePin {
    double lat, lng;
    const char* label;
    const char* icon;
    const char* battery;
    const char* photo;
    const char* battery_level;
    std::array<SampleOrder, 2> balance;
};

// Three stops around one city block, each with two deliveries.
constexpr std::array<SamplePin, 3> kSamplePins = {{
    {-23.550520, -46.633308, "Entregador 1", "/zelto/public/img/pin-verde.png", "/zelto/public/img/bateria-alta.png",
     "/zelto/public/img/entregador1.jpg", "87%",
     {{{"000101", "Mercado Central", 152.40, "NFC-e 1201"}, {"000102", "Padaria Aurora", 48.90, "NFC-e 1202"}}}},
    {-23.548943, -46.638818, "Entregador 2", "/zelto/public/img/pin-amarelo.png",
     "/zelto/public/img/bateria-media.png", "/zelto/public/img/entregador2.jpg", "57%",
     {{{"000103", "Farmácia Boa Saúde", 87.15, "NFC-e 1203"}, {"000104", "Açougue São Jorge", 230.00, "NF-e 455"}}}},
    {-23.556018, -46.629667, "Entregador 3", "/zelto/public/img/pin-vermelho.png",
     "/zelto/public/img/bateria-baixa.png", "/zelto/public/img/entregador3.jpg", "12%",
     {{{"000105", "Quitanda do Zé", 19.99, "NFC-e 1205"}, {"000106", "Bar do Porto", 312.50, "NF-e 456"}}}},
}};

}  // namespace

// A fixed page that takes no input, so every call returns the same text.
std::string JobsHomePage() {
    return "<html><head><meta charset=\"utf-8\"><title>Zelto Jobs</title></head><body>"
           "<h2>Zelto - Aplicativo do Funcionário</h2>"
           "<p>O serviço do aplicativo está no ar. Entre pelo aplicativo com o seu login e senha.</p>"
           "</body></html>";
}

// Writes kSamplePins as a JSON array with one object per pin, in array order. Draggable is always
// true. Coordinates and order values are written as numbers and the rest as strings. For example,
// the first pin gives lat -23.55052 with two orders under balance.
std::string GetSamplePinsJson() {
    std::string out;
    JsonWriter w(out);
    w.BeginArray();
    for (const SamplePin& pin : kSamplePins) {
        w.BeginObject();
        w.Key("lat").Number(pin.lat).Key("lng").Number(pin.lng);
        w.Key("label").String(pin.label).Key("draggable").Bool(true);
        w.Key("iconUrl").String(pin.icon).Key("battery").String(pin.battery).Key("photo").String(pin.photo);
        w.Key("battery_level").String(pin.battery_level);
        // Each pin's orders become a nested array under "balance", keeping their array order.
        w.Key("balance").BeginArray();
        for (const SampleOrder& order : pin.balance) {
            w.BeginObject().Key("order").String(order.order).Key("customer").String(order.customer);
            w.Key("value").Number(order.value).Key("doc").String(order.doc).EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    return out;
}

}  // namespace zelto::jobs
