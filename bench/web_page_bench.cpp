// A help page through the web view's engine: read and laid out once, as a load does, and drawn
// once more, as each scroll step does.

#include <benchmark/benchmark.h>

#include "platform/graphics/image_canvas.h"
#include "platform/ui/html_document.h"
#include "tools/sample-server/pages.h"

namespace {

constexpr platform::Size kViewport{320, 436};

std::string helpPage() {
    return sample::renderHelpPage(sample::kHelpStartPage, "en").value();
}

void BM_WebPageLoad(benchmark::State& state) {
    const std::string html = helpPage();
    for (auto _ : state) {
        platform::HtmlDocument page(html, "http://127.0.0.1:8080/APPAPI/help/helpnav.asp");
        page.layout(kViewport);
        benchmark::DoNotOptimize(page.contentSize());
    }
}
BENCHMARK(BM_WebPageLoad)->Unit(benchmark::kMillisecond);

void BM_WebPageDraw(benchmark::State& state) {
    platform::HtmlDocument page(helpPage(), "http://127.0.0.1:8080/APPAPI/help/helpnav.asp");
    page.layout(kViewport);
    for (auto _ : state) {
        platform::ImageCanvas canvas(kViewport, 1.0);
        page.draw(canvas.context(), {{0, 0}, kViewport});
        benchmark::DoNotOptimize(canvas.image());
    }
}
BENCHMARK(BM_WebPageDraw)->Unit(benchmark::kMillisecond);

}  // namespace
