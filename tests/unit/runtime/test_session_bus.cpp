// SPDX-License-Identifier: GPL-3.0-or-later
// The session bus the program may use: the one its desktop announced, and
// with none announced an address that no D-Bus library autolaunches from.

#include "platform/runtime/session_bus.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

// Puts the process environment into a known state, calls platform::useOnlyAnnouncedSessionBus()
// and reads the address variable back. Each case sets or clears that variable and points
// XDG_RUNTIME_DIR at nothing or at a fresh temporary folder, which may hold a plain file or a
// listening socket named bus. All of this has to be in place before the call. The environment is
// shared by the whole process, so the fixture clears both variables after each case.
constexpr char kAddress[] = "DBUS_SESSION_BUS_ADDRESS";

// A listening socket at `path`, as a user session's bus leaves there.
int listenAt(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    // ADD_FAILURE records the failure without returning, since ASSERT macros cannot be used in a
    // function that returns a value.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        ADD_FAILURE() << "cannot bind " << path.constData();
    ::listen(fd, 1);
    return fd;
}

struct Case
{
    const char *what;
    // nullopt removes the variable, while an empty QByteArray is still handed to qputenv; the last
    // case depends on the difference.
    std::optional<QByteArray> address; // DBUS_SESSION_BUS_ADDRESS, unset when empty
    enum { NoRuntimeDir, EmptyRuntimeDir, FileNamedBus, UserBus } runtime;
    QByteArray expected; // the address afterwards; empty: still unset
};

class SessionBus : public ::testing::TestWithParam<Case>
{
protected:
    void TearDown() override
    {
        qunsetenv(kAddress);
        qunsetenv("XDG_RUNTIME_DIR");
        // Stays -1 unless the case is UserBus, the only one that opens a socket.
        if (socket_ >= 0)
            ::close(socket_);
    }

    int socket_ = -1;
};

TEST_P(SessionBus, OnlyAnAnnouncedBusIsUsed)
{
    const Case &c = GetParam();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray bus = QFile::encodeName(runtime.filePath(QStringLiteral("bus")));
    if (c.address)
        qputenv(kAddress, *c.address);
    else
        qunsetenv(kAddress);
    if (c.runtime == Case::NoRuntimeDir)
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (c.runtime == Case::FileNamedBus) {
        QFile file(QString::fromLocal8Bit(bus));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (c.runtime == Case::UserBus)
        socket_ = listenAt(bus);

    platform::useOnlyAnnouncedSessionBus();

    // qgetenv gives an empty array for an unset variable and for an empty one, so only this check
    // tells them apart.
    EXPECT_EQ(qEnvironmentVariableIsSet(kAddress), !c.expected.isEmpty()) << c.what;
    EXPECT_EQ(qgetenv(kAddress), c.expected) << c.what;
}

const QByteArray kDesktopBus = "unix:path=/run/user/1000/bus,guid=0123";

INSTANTIATE_TEST_SUITE_P(
    Announced, SessionBus,
    ::testing::Values(
        Case {"a bus in the environment is kept", kDesktopBus, Case::EmptyRuntimeDir,
              kDesktopBus},
        Case {"it is kept beside a user bus", kDesktopBus, Case::UserBus, kDesktopBus},
        Case {"a user bus is left for the libraries to find", std::nullopt, Case::UserBus, {}},
        Case {"no bus anywhere", std::nullopt, Case::EmptyRuntimeDir, "disabled:"},
        Case {"no runtime folder", std::nullopt, Case::NoRuntimeDir, "disabled:"},
        Case {"a file that is not a socket is no bus", std::nullopt, Case::FileNamedBus,
              "disabled:"},
        Case {"an empty address announces nothing", QByteArray(), Case::EmptyRuntimeDir,
              "disabled:"}));

} // namespace
