// Route "upload64file": a client sends a file as Base64 text, the service
// stores it as upload/<tabela>/<nomearquivo> under the program folder.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/core/operations.h"
#include "util/atomic_file.h"
#include "util/contained_path.h"
#include "util/program_folder.h"

namespace zelto::core {

namespace {

bool IsPlainIdentifier(std::string_view name) {
    auto word = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    return !name.empty() && word(name.front()) &&
           std::all_of(name.begin(), name.end(), [&](char c) { return word(c) || (c >= '0' && c <= '9'); });
}

// One name inside the table's folder: never a way into another folder or
// another drive, nor a name a shell or a listing would garble.
bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f;
    });
}

bool IsBase64TextCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Standard Base64, padded; line breaks and blanks between groups are
// skipped. Text outside the alphabet is refused rather than skipped, so a
// garbled upload fails instead of storing a damaged file. The decoder below
// reads a "-" as the end of the text (PEM armour) and would store what came
// before it, so the alphabet is checked first.
std::string DecodeBase64(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) throw std::invalid_argument("Arquivo grande demais");
    if (!std::all_of(text.begin(), text.end(), IsBase64TextCharacter))
        throw std::invalid_argument("Arquivo não está em Base64");
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(),
                                                                             EVP_ENCODE_CTX_free);
    if (!context) throw std::bad_alloc();
    EVP_DecodeInit(context.get());
    std::string bytes(text.size() / 4 * 3 + 80, '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    int written = 0;
    int tail = 0;
    if (EVP_DecodeUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0 ||
        EVP_DecodeFinal(context.get(), out + written, &tail) < 0)
        throw std::invalid_argument("Arquivo não está em Base64");
    bytes.resize(static_cast<size_t>(written + tail));
    return bytes;
}

}  // namespace

void UploadBase64File(std::string_view arquivo, std::string_view nomearquivo, std::string_view tabela) {
    if (!IsPlainIdentifier(tabela)) throw std::invalid_argument("Tabela inválida: " + std::string(tabela));
    if (!IsBareFileName(nomearquivo))
        throw std::invalid_argument("Nome de arquivo inválido: " + std::string(nomearquivo));
    const std::string bytes = DecodeBase64(arquivo);

    const std::string folder = GetProgramFolder() + "upload/" + std::string(tabela);
    std::filesystem::create_directories(folder);
    // A link planted in the folder must not carry the file elsewhere.
    const ContainingFolder container(folder);
    const auto target = container.Resolve(nomearquivo, NameForm::kStoredName);
    if (!target || target->relative != nomearquivo || target->kind == FileKind::kFolder ||
        target->kind == FileKind::kOther)
        throw std::invalid_argument("Nome de arquivo inválido: " + std::string(nomearquivo));
    // Written aside and renamed over an older file, so a reader never sees half a file.
    WriteFileAtomically(target->path, bytes);
}

}  // namespace zelto::core
