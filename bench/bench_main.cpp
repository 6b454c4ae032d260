// Runs the benchmarks on Qt's offscreen platform (unless another is set)
// and ends with the summary tables; --summary=FILE also writes them there,
// and --summary-heading=TEXT puts a heading above them.

#include "font_bench.h"
#include "form_bench.h"
#include "marquee_bench.h"
#include "sign_bench.h"
#ifdef PANNEAU_BENCH_QUICK
#include "quick_bench.h"
#endif
#include "startup_bench.h"
#include "summary.h"
#include "tick_bench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that line.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::string summaryFile;
    std::string summaryHeading;
    // Compacts argv in place, keeping argv[0]: for "bench a --summary=x b" the loop leaves "bench
    // a b" and kept is 3. The summary options must go, or the check for unrecognized arguments
    // below would end the run.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--summary=", 10) == 0)
            summaryFile = argv[i] + 10;
        else if (std::strncmp(argv[i], "--summary-heading=", 18) == 0)
            summaryHeading = argv[i] + 18;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;

    // Separate processes and the demo window first, while nothing else of
    // this run is alive.
    RegisterStartupBenchmarks();
    RegisterFormBenchmarks();
    RegisterTickBenchmarks();
    RegisterMarqueeBenchmarks();
    RegisterFontBenchmarks();
    RegisterSignBenchmarks();
#ifdef PANNEAU_BENCH_QUICK
    RegisterQuickBenchmarks();
#endif
    // Takes the library's own flags out of argv; whatever is left is unknown and ends the program
    // with 1 before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                     : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Fixtures such as the marquee's panels sit in function-level statics, which would outlive the
    // QApplication; widgets must be destroyed before it.
    ReleaseTickFixtures();
    ReleaseMarqueeFixtures();
    ReleaseFontFixtures();
    ReleaseSignFixtures();
#ifdef PANNEAU_BENCH_QUICK
    ReleaseQuickFixtures();
#endif
    benchmark::Shutdown();

    // Collected in memory first, so that the console and the file get the same text.
    std::ostringstream summary;
    if (!summaryHeading.empty())
        summary << "\n## " << summaryHeading << "\n";
    PrintTickSummary(summary);
    PrintMarqueeSummary(summary);
    PrintFontSummary(summary);
    PrintSignSummary(summary);
#ifdef PANNEAU_BENCH_QUICK
    PrintQuickSummary(summary);
#endif
    PrintFormSummary(summary);
    PrintStartupSummary(summary);
    std::cout << summary.str() << std::flush;
    if (!summaryFile.empty())
        std::ofstream(summaryFile) << summary.str();
    return 0;
}
