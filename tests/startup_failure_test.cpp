#include <panneau/application.h>
#include <panneau/exceptions.h>

#include <gtest/gtest.h>
#include <string>

using namespace Panneau;

// An error that keeps the program from starting, such as a broken stored
// description, is reported with the program's name and ends it with 1.
TEST(StartupFailure, IsReportedAndEndsTheProgramWithOne)
{
    TApplication application;
    testing::internal::CaptureStderr();
    const int code = application.ReportStartupFailure(Exception("TFRMTEST, line 3: unknown property 'Captoin'"));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(report, application.Title().toStdString() + ": cannot start: TFRMTEST, line 3: unknown property 'Captoin'\n");
}
