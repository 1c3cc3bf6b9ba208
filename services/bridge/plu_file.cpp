// The product file for scales: "ArquivoPLU/PLU.txt", one fixed-width line
// per product and per packaging, read by price-computing scales and other
// equipment that imports products by column position. The file is the
// equipment's layout: 25 fields, 181 characters, CR LF after every line,
// in the ANSI code page the store-side programs use.
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/query.h"
#include "services/bridge/loads.h"
#include "services/bridge/plu_file_sql.h"
#include "services/endpoint_kit/one_line_fields.h"
#include "util/atomic_file.h"
#include "util/log.h"
#include "util/program_folder.h"
#include "util/text.h"
#include "util/text_format.h"

namespace zelto::bridge {
namespace {

enum class Fill : uint8_t {
    kLeftZero,    // numbers: zeros in front
    kLeftBlank,   // short codes: blanks in front
    kRightBlank,  // descriptions: blanks behind
};

struct PluField {
    std::string_view column;
    int width;
    Fill fill;
};

// The layout in file order. A longer value keeps its first characters; a
// null one is empty text, so it becomes all zeros or all blanks.
constexpr PluField kLayout[] = {
    {"interno", 13, Fill::kLeftZero},
    {"EAN", 13, Fill::kLeftZero},
    {"Dec.Comp", 40, Fill::kRightBlank},
    {"Desc.Res", 24, Fill::kRightBlank},
    {"SESSAO", 4, Fill::kLeftZero},
    {"Tributacao", 3, Fill::kRightBlank},
    {"Preco", 11, Fill::kLeftZero},
    {"Unidade", 2, Fill::kLeftBlank},
    {"validade", 2, Fill::kLeftZero},
    {"Custo", 11, Fill::kLeftZero},
    {"IPPT", 1, Fill::kLeftBlank},
    {"IAT", 1, Fill::kLeftBlank},
    {"inIsentoPisCofins", 1, Fill::kLeftBlank},
    {"NCM", 8, Fill::kLeftZero},
    {"cdTipoItemAtividade", 2, Fill::kLeftZero},
    {"CST", 3, Fill::kLeftZero},
    {"prPIS", 5, Fill::kLeftZero},
    {"prCOFINS", 5, Fill::kLeftZero},
    {"CSTPIS", 2, Fill::kLeftZero},
    {"CSTCofins", 2, Fill::kLeftZero},
    {"cdNatRecPIS", 4, Fill::kLeftZero},
    {"cdNatRecCOFINS", 4, Fill::kLeftZero},
    {"cdEANVasilhame", 6, Fill::kLeftZero},
    {"prTotalTributos", 7, Fill::kLeftZero},
    {"CEST", 7, Fill::kLeftZero},
};

// Every field of every line is written here. A stored value is one line of
// its field: a line break or other control character in it (a product name
// can hold CR LF) becomes a blank, so the record stays one line of its width
// for equipment that reads lines and columns.
std::string FitField(std::string_view stored, const PluField& field) {
    const std::string value = OneLineField(stored);
    switch (field.fill) {
        case Fill::kLeftZero: return PadLeftFixed(value, field.width, U'0');
        case Fill::kLeftBlank: return PadLeftFixed(value, field.width, U' ');
        case Fill::kRightBlank: break;
    }
    return PadRightFixed(value, field.width, U' ');
}

// The whole file text (UTF-8): every row of the product query as one line.
std::string PluText(DataSet& rows) {
    size_t columns[std::size(kLayout)];
    for (size_t i = 0; i < std::size(kLayout); ++i) columns[i] = rows.FieldIndex(kLayout[i].column);

    std::string text;
    for (size_t row = 0; row < rows.RecordCount(); ++row) {
        const RowView values = rows.RowAt(row);
        for (size_t i = 0; i < std::size(kLayout); ++i) text += FitField(values.AsString(columns[i]), kLayout[i]);
        text += "\r\n";
    }
    return text;
}

void WritePluFile(std::string_view tabelapreco_id, std::string_view estruturacusto_id) {
    DataSet rows;
    {
        ConnectionPtr connection = NewDatabaseConnection();
        OpenQuery(rows, PluProductsSql(tabelapreco_id, estruturacusto_id), connection.get());
    }
    if (!rows.Active()) throw std::runtime_error("A consulta dos produtos do arquivo PLU não retornou dados");
    const std::string text = Utf8ToAnsi(PluText(rows));
    rows.Close();

    // The scales' import reads whatever file is there: the new one replaces
    // the old only once complete, and a failed run leaves the old one.
    const std::filesystem::path folder = std::filesystem::path(GetProgramFolder()) / "ArquivoPLU";
    std::filesystem::create_directories(folder);
    WriteFileAtomically((folder / "PLU.txt").string(), text);
}

// The message a failure is reported with; never empty, since an empty
// message means success to the caller.
std::string FailureMessage(std::string_view what) {
    return what.empty() ? std::string("falha sem mensagem ao gerar o arquivo PLU") : std::string(what);
}

}  // namespace

// A failed scale file must not stop the load generation that asked for it:
// the failure is logged and handed back for the reply instead of raised.
std::string GeneratePluFile(std::string_view tabelapreco_id, std::string_view estruturacusto_id) {
    std::string message;
    try {
        WritePluFile(tabelapreco_id, estruturacusto_id);
        return {};
    } catch (const std::exception& failure) {
        message = FailureMessage(failure.what());
    } catch (...) {
        message = FailureMessage({});
    }
    try {
        WriteLog(message);
    } catch (...) {
        // The log itself is out of reach; the caller still gets the message.
    }
    return message;
}

}  // namespace zelto::bridge
