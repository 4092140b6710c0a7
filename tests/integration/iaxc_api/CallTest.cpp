#include "ClientFixture.h"

namespace iax2::testing {
namespace {

} // namespace
} // namespace iax2::testing
