// The library that --speak loads while the game runs: a missing library or
// function is a reason, never a crash.
#include "hosts/posix/shared_library.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SharedLibrary, LoadsALibraryAndFindsItsFunctions) {
    std::string error;
    const auto library = posix::SharedLibrary::open("libm.so.6", error);
    ASSERT_NE(library, nullptr) << error;
    const auto cosine = library->function<double (*)(double)>("cos", error);
    ASSERT_NE(cosine, nullptr) << error;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library->symbol("no_such_function_in_libm", error), nullptr);
    EXPECT_NE(error.find("no_such_function_in_libm"), std::string::npos) << error;
}

TEST(SharedLibrary, AMissingLibraryIsAReason) {
    std::string error;
    EXPECT_EQ(posix::SharedLibrary::open("libjatsi-no-such-library.so.9", error), nullptr);
    EXPECT_NE(error.find("libjatsi-no-such-library.so.9"), std::string::npos) << error;
}

} // namespace
