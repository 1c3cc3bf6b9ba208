/*
 * Writes a dataset to an XML data packet and reads one back, with helpers for saving to and
 * loading from files. Field definitions go into FIELD elements under METADATA. Each visible row
 * becomes a ROW element with one attribute per non-null cell, named c followed by the field index;
 * blobs are hex-encoded and other values escaped. Reading builds a separate dataset, appending and
 * posting each row through the normal field setters, and hands it to the target through
 * ReplaceContent only when the whole parse succeeds.
 */
#include "data/dataset/dataset_file.h"

#include <fstream>
#include <iterator>

#include "util/atomic_file.h"

namespace zelto {

namespace {

// Escapes the four markup characters and writes bytes below 0x20 as decimal character references,
// e.g. a tab becomes &#9;; all other bytes pass through unchanged.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (c < 0x20) out += "&#" + std::to_string(c) + ";";
                else out.push_back(ch);
        }
    }
}

// Reverses AppendEscaped. An ampersand with no later semicolon is kept, and unknown entities are
// copied as they stand; a numeric reference goes through stoi, which throws on a non-number.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') { out.push_back(text[i]); continue; }
        size_t end = text.find(';', i);
        if (end == std::string_view::npos) { out.push_back('&'); continue; }
        std::string_view entity = text.substr(i + 1, end - i - 1);
        if (entity == "amp") out.push_back('&');
        else if (entity == "lt") out.push_back('<');
        else if (entity == "gt") out.push_back('>');
        else if (entity == "quot") out.push_back('"');
        else if (!entity.empty() && entity[0] == '#') out.push_back(static_cast<char>(std::stoi(std::string(entity.substr(1)))));
        else out.append(text.substr(i, end - i + 1));
        // Jumps to the semicolon; the loop's ++i then steps past it.
        i = end;
    }
    return out;
}

// Two upper-case hex digits per byte, high nibble first.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Accepts digits of either case; only whole pairs are read, so an odd trailing digit is dropped.
std::string Unhex(std::string_view hex) {
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1])));
    return out;
}

bool KindFromName(std::string_view name, FieldKind& kind) {
    // Compares the name with FieldKindName of each kind from 0 through kBoolean; with no match,
    // kind is left as it was and false is returned.
    for (int k = 0; k <= static_cast<int>(FieldKind::kBoolean); ++k) {
        if (name == FieldKindName(static_cast<FieldKind>(k))) {
            kind = static_cast<FieldKind>(k);
            return true;
        }
    }
    return false;
}

// Attributes of one element: name="value" pairs until "/>" or ">".
struct Element {
    std::vector<std::pair<std::string, std::string>> attributes;
    const std::string* Find(std::string_view name) const {
        for (auto& [n, v] : attributes)
            if (n == name) return &v;
        return nullptr;
    }
};

// Finds the next occurrence of the tag followed by a space, starting at pos, and reads
// name="value" pairs until /> or >. pos is left at that end so the next call continues after this
// element.
bool ReadElement(const std::string& xml, size_t& pos, std::string_view tag, Element& element) {
    std::string open = "<" + std::string(tag) + " ";
    size_t start = xml.find(open, pos);
    if (start == std::string::npos) return false;
    size_t i = start + open.size();
    element.attributes.clear();
    while (i < xml.size()) {
        while (i < xml.size() && xml[i] == ' ') ++i;
        // A value ends at the next raw quote, which suffices for text written by AppendEscaped
        // because it writes quotes as &quot;.
        if (xml.compare(i, 2, "/>") == 0 || xml[i] == '>') break;
        size_t eq = xml.find("=\"", i);
        if (eq == std::string::npos) return false;
        size_t close = xml.find('"', eq + 2);
        if (close == std::string::npos) return false;
        element.attributes.emplace_back(xml.substr(i, eq - i), Unescape(std::string_view(xml).substr(eq + 2, close - eq - 2)));
        i = close + 1;
    }
    pos = i;
    return true;
}

}  // namespace

std::string DataSetToXml(const DataSet& ds) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const FieldDef& f : ds.Fields()) {
        out += "<FIELD attrname=\"";
        AppendEscaped(out, f.name);
        out += "\" fieldtype=\"";
        out += FieldKindName(f.kind);
        out += "\" WIDTH=\"" + std::to_string(f.size) + "\" DECIMALS=\"" + std::to_string(f.scale) +
               "\" PRECISION=\"" + std::to_string(f.precision) + "\"/>";
    }
    out += "</FIELDS></METADATA><ROWDATA>";
    // Rows are written in visible order, so only rows passing the current filter are saved, sorted
    // by the current index.
    for (size_t r = 0; r < ds.RecordCount(); ++r) {
        RowView row = ds.RowAt(r);
        out += "<ROW";
        for (size_t f = 0; f < ds.FieldCount(); ++f) {
            // Null cells get no attribute; a missing attribute is what marks a null.
            if (row.IsNull(f)) continue;
            out += " c" + std::to_string(f) + "=\"";
            if (ds.FieldDefAt(f).kind == FieldKind::kBlob) out += Hex(row.TextView(f));
            else AppendEscaped(out, row.AsString(f));
            out += "\"";
        }
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return out;
}

bool DataSetFromXml(const std::string& xml, DataSet& dataset) {
    // Cheap check that the packet's root element opens and closes before any parsing.
    if (xml.find("<DATAPACKET") == std::string::npos || xml.find("</DATAPACKET>") == std::string::npos) return false;
    DataSet loaded;
    size_t pos = 0;
    Element e;
    try {
        while (ReadElement(xml, pos, "FIELD", e)) {
            FieldDef d;
            const std::string* name = e.Find("attrname");
            const std::string* kind = e.Find("fieldtype");
            // A field with no name or an unknown type fails the whole load.
            if (!name || !kind || !KindFromName(*kind, d.kind)) return false;
            d.name = *name;
            if (auto* w = e.Find("WIDTH")) d.size = std::stoi(*w);
            if (auto* s = e.Find("DECIMALS")) d.scale = std::stoi(*s);
            if (auto* p = e.Find("PRECISION")) d.precision = std::stoi(*p);
            loaded.AddField(std::move(d));
        }
        loaded.CreateDataSet();
        pos = xml.find("<ROWDATA>");
        if (pos == std::string::npos) return false;
        while (ReadElement(xml, pos, "ROW", e)) {
            loaded.Append();
            for (auto& [name, value] : e.attributes) {
                if (name.size() < 2 || name[0] != 'c') return false;
                size_t f = std::stoul(name.substr(1));
                if (f >= loaded.FieldCount()) return false;
                // Blobs are decoded from hex, text and memo values are stored as raw bytes, and
                // every other kind is parsed from its string form; an exception from these setters
                // is caught below and fails the load.
                if (loaded.FieldDefAt(f).kind == FieldKind::kBlob) loaded.FieldAt(f).SetBytes(Unhex(value));
                else if (loaded.FieldDefAt(f).kind == FieldKind::kText || loaded.FieldDefAt(f).kind == FieldKind::kMemo)
                    loaded.FieldAt(f).SetBytes(value);
                else loaded.FieldAt(f).SetString(value);
            }
            loaded.Post();
        }
    } catch (const std::exception&) {
        // Any std::exception, e.g. stoi on a bad number, ends the load with false; only loaded was
        // changed, so dataset stays as it was.
        return false;
    }
    loaded.First();
    dataset.ReplaceContent(std::move(loaded));
    return true;
}

void SaveDataSetToFile(const DataSet& dataset, const std::string& path) { WriteFileAtomically(path, DataSetToXml(dataset)); }

// Reads the whole file in binary mode so its bytes reach the parser unchanged; a file that cannot
// be opened returns false.
bool LoadDataSetFromFile(const std::string& path, DataSet& dataset) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DataSetFromXml(xml, dataset);
}

}  // namespace zelto
