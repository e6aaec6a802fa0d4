// A scan through the real window on a desktop of its own (an X server, a window manager and
// the accessibility bus, with Qt's bridge on), where the timing differs from the offscreen
// platform's: every byte of a long reply must still reach the search.
#include <gtest/gtest.h>

#include <QMessageBox>

#include "app/Fwebscan.h"
#include "platform/ui/Panel.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

constexpr std::size_t kPageBytes = std::size_t{10} << 20;

// 10 MiB of "orange peel " whose last 9 bytes are the search text in mixed case.
std::string Marmalade() {
    std::string page;
    page.reserve(kPageBytes);
    while (page.size() < kPageBytes) {
        page += "orange peel ";
    }
    page.resize(kPageBytes);
    page.replace(kPageBytes - 9, 9, "mARMALADe");
    return page;
}

TEST(DesktopScan, EveryByteOfATenMebibyteReplyReachesTheSearch) {
    WindowDriver d;
    TempDir dir;
    // The whole page in one write, then the server closes.
    testserver::ScriptedServer server("127.0.0.2", testserver::Reply(Marmalade()));
    // The bytes that the data handler was given: it shows each chunk in the second clue
    // right after reading it, then says so in the first.
    std::size_t delivered = 0;
    QObject::connect(d->Clue, &TPanel::captionWritten, [&]() {
        if (d->Clue->Caption() == "Data incoming ") {
            delivered += static_cast<std::size_t>(d->Clue2->Caption().size());
        }
    });
    const int lines = 3;
    std::string list;
    for (int i = 0; i < lines; ++i) {
        list += "127.0.0.2/jam" + std::to_string(i) + "\r\n";
    }
    d.Open(dir.Write("list.url", list));
    d.Type("marmalade");
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::Yes);
    d.Scan();
    EXPECT_TRUE(answerer.Seen().empty()) << "a box: " << answerer.Seen().front().text.toStdString();
    EXPECT_EQ(d.Marks(), std::vector<std::string>(lines, "tick"));
    EXPECT_EQ(delivered, lines * kPageBytes);
    EXPECT_EQ(server.Served(), static_cast<std::size_t>(lines));
}

}  // namespace
