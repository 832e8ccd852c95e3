// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/screen_sources.h"

#include "platform/display/qt_screen_source.h"
#include "platform/display/wayland/session.h"
#include "platform/display/x11/session.h"

#include <memory>
#include <vector>

namespace platform {

namespace {

using Sources = std::vector<std::unique_ptr<ScreenSource>>;

std::unique_ptr<ScreenSource> &ownWindowsPicture()
{
    static std::unique_ptr<ScreenSource> offered;
    return offered;
}

// The offered source once the Wayland list owns it.
ScreenSource *ownWindows = nullptr;

// Every source that can serve this session, best first. A maker returns
// null where its system is not the one the program runs on; a new way of
// taking pictures is one more line here. Qt's own grab comes last: slower,
// but it works wherever Qt does.
Sources availableSources()
{
    Sources sources;
    auto add = [&sources](std::unique_ptr<ScreenSource> source) {
        if (source)
            sources.push_back(std::move(source));
    };
    add(x11::makeScreenSource());
    add(wayland::makeScreenSource(std::move(ownWindowsPicture())));
    add(std::make_unique<QtScreenSource>());
    return sources;
}

// Asks its sources in turn for each picture: one that fails now and then (a
// request the server refuses) does not end the captures.
class FirstThatGives : public ScreenSource
{
public:
    explicit FirstThatGives(Sources sources) : sources_(std::move(sources)) {}

    QString name() const override { return sources_.front()->name(); }

    QImage grab(QScreen *screen) override
    {
        for (const auto &source : sources_)
            if (QImage picture = source->grab(screen); !picture.isNull())
                return picture;
        return {};
    }

private:
    Sources sources_;
};

} // namespace

ScreenSource &screenSource()
{
    static FirstThatGives chosen(availableSources());
    return chosen;
}

void offerOwnWindowsPicture(std::unique_ptr<ScreenSource> source)
{
    ownWindows = source.get();
    ownWindowsPicture() = std::move(source);
}

ScreenSource *ownWindowsSource()
{
    return ownWindows;
}

void setNoPictureNotice(std::function<void(const QString &message)> show)
{
    wayland::setNoPictureNotice(std::move(show));
}

} // namespace platform
