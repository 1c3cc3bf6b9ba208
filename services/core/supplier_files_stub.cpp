// Placeholder bodies until the operations are written.
#include "services/core/supplier_files.h"

#include <stdexcept>

namespace zelto::core {

// Every call throws std::logic_error naming the function, and none of the arguments is read.
void UploadBase64File(std::string_view , std::string_view , std::string_view ) { throw std::logic_error("UploadBase64File: not built yet"); }

void InstallJobBundle() { throw std::logic_error("InstallJobBundle: not built yet"); }

std::string JobAppStoreAddress() { throw std::logic_error("JobAppStoreAddress: not built yet"); }

std::string GetPictureText(std::string_view ) { throw std::logic_error("GetPictureText: not built yet"); }

std::string ExternalPriceQuery(std::string_view , std::string_view ) { throw std::logic_error("ExternalPriceQuery: not built yet"); }

std::string ListPartnerPeople() { throw std::logic_error("ListPartnerPeople: not built yet"); }

std::string ListCompanyProducts(std::string_view ) { throw std::logic_error("ListCompanyProducts: not built yet"); }

std::string IssuedInvoicesReport(std::string_view , std::string_view ) { throw std::logic_error("IssuedInvoicesReport: not built yet"); }

std::string ReceivedInvoicesReport(std::string_view , std::string_view ) { throw std::logic_error("ReceivedInvoicesReport: not built yet"); }


}  // namespace zelto::core
