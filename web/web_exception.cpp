/*
 * Maps a failure to the class name the error pages show.
 */
#include "web/web_exception.h"

#include <new>

namespace zelto::web {

std::string ExceptionClassName(const std::exception& failure) {
    // NamedException is tested first so a derived class shows the name it carries; the later
    // checks give fixed names.
    if (auto* named = dynamic_cast<const NamedException*>(&failure)) return named->ClassName();
    if (dynamic_cast<const EWebComponentException*>(&failure)) return "EWebComponentException";
    if (dynamic_cast<const DuplicateMappingException*>(&failure)) return "DuplicateMappingException";
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return "EOutOfMemory";
    return "Exception";
}

}  // namespace zelto::web
