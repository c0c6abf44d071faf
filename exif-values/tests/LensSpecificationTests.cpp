#include "LensSpecification.h"

#include "ExifDecodingError.h"

#include <gtest/gtest.h>

namespace {

using Spec = LensSpecification::Spec;

TEST(LensSpecificationTest, CodesAFixedLensWithZeroPartners)
{
    EXPECT_EQ(LensSpecification(50, std::nullopt, 1.8, std::nullopt).codedText(), u"50 0 1.8 0");
}

} // namespace
