// The bridge's route operations. Each returns its whole reply text unless
// said otherwise; the ones that open a connection free it on every path.
//
// Files of the program folder the bridge keeps: "gerarcarga.act" (the load
// lock), "importamovimento.act" (the bridge program's import flag), "bind.txt"
// (the addresses the start page lists), and under "FTP/" the upload folders
// "MovimentoPDV/" (with "Temp/"), "XMLPDV/" and "IMGUPLOAD/" and the load
// packages in "CargaPDV/<cnpj>/".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "web/http_types.h"
#include "web/multipart_decoder.h"

namespace zelto::bridge {

// ---- pages ----
// The companies' newest loads by type, with the status lines as footer; the
// error fragment when the query or page fails.
std::string BridgeHomePage();
// The start page's footer: the lock's start time, the versions of the bridge
// program and the service, the lines of "bind.txt", the files waiting.
std::string BridgeStatusLines();
// Regular files matching the mask part of `path_with_mask` ("folder/*.zip").
int CountFiles(const std::string& path_with_mask);
// The ten newest loads, on the service-wide connection.
std::string RecentLoadsPage();

// ---- packages ----
// "Y|" + the newest load id of that type among the companies sharing a price
// table with the CNPJ's company, else the no-load text.
std::string GetLatestLoadId(std::string_view cnpj, std::string_view tipo);
// Full paths of the packages; empty when there is no load of the type or the
// path would leave "FTP/CargaPDV/".
std::string GetPdvLoadZipPath(std::string_view cnpj);
std::string GetGeneralLoadZipPath(std::string_view cnpj);
std::string GetJsonLoadZipPath(std::string_view cnpj);
// "getcarga": the package of the type ("PDV", "GERAL", "JSON", case
// included) as an attachment with its download name, or an empty answer.
void SendLoadPackage(std::string_view cnpj, std::string_view tipo, web::Response& response);

// ---- load generation ----
std::string LoadLockFilePath();
// True when this call created the lock file (it appears whole, in one step),
// false when it already existed.
bool AcquireLoadLock();
// Deletes the lock file when it exists.
void ReleaseLoadLock();
// "deleteact": the operator clears the lock a failed generation left; the
// page's text.
std::string ClearLoadLock();
// Runs the load definition (its id or code) under the lock: "Y|ACAO: ..." or
// "N|message".
std::string GenerateLoads(std::string_view id);

// ---- clock ----
// The database server's clock as the "datetime" envelope.
std::string ServerDateTimeJson();

// ---- uploads and the movement import ----
// The program folder + "FTP/", created when missing.
std::string GetFtpFolder();
// The upload routes' part handler: a plain field's first line is appended to
// the response text; a file is saved in its FTP folder by its extension.
void SaveBridgeUploadPart(std::unique_ptr<web::TMimePartDecoder>& decoder, bool& end, web::Response& response);
// The upload routes: walks the multipart body with SaveBridgeUploadPart when
// the request's media type is `media_type` (case ignored), else answers empty.
void ReceiveBridgeUploads(web::Request& request, web::Response& response, std::string_view media_type);
// Clears a stale import flag, starts the bridge program with
// "-importarmovimento" detached, and answers the route's text.
std::string StartMovementImport();

}  // namespace zelto::bridge
