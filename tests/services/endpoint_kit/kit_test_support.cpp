/*
 * Builds the binary's one endpointkit environment on first call and keeps it.
 */
#include "tests/services/endpoint_kit/kit_test_support.h"

#include <memory>

namespace zelto::test {

AppTestEnv& KitTestEnv() {
    static const std::unique_ptr<AppTestEnv> env = std::make_unique<AppTestEnv>("endpointkit");
    return *env;
}

}  // namespace zelto::test
