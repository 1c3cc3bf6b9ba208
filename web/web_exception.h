// Failure classes of the web framework, and the class names its error pages
// show for a failure.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace zelto::web {

// Misuse while assembling the server (mounting, configuration, context names).
class EWebComponentException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A second route with an equal key in one method's route table.
class DuplicateMappingException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that names its own class for the error pages (for example
// "EConvertError"). Code that wants a particular class name on the 500 pages
// throws this or a class derived from it.
class NamedException : public std::runtime_error {
public:
    NamedException(std::string class_name, const std::string& message)
        : std::runtime_error(message), class_name_(std::move(class_name)) {}
    const std::string& ClassName() const noexcept { return class_name_; }

private:
    std::string class_name_;
};

// The class name that the 500 pages and the route failure text show:
// the framework's own classes by their names, a NamedException by the name it
// carries, a failed memory allocation as "EOutOfMemory", and every other
// failure as the general "Exception".
std::string ExceptionClassName(const std::exception& failure);
// The same for a failure that is not a std::exception.
inline std::string UnknownExceptionClassName() { return "Exception"; }

}  // namespace zelto::web
