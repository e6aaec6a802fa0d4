// What the window tells assistive technology while a scan runs: the events the bridge
// would put on the accessibility bus, recorded as they are raised, on a desktop with the
// bridge on.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Panel.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

struct Heard {
    QObject* object;
    QAccessible::Event type;
    QString text;  // the name (or description) the event carries as it is raised
};

std::vector<Heard>* recording = nullptr;

void Record(QAccessibleEvent* event) {
    if (recording == nullptr || event->object() == nullptr) {
        return;
    }
    QString text;
    if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(event->object())) {
        text = i->text(event->type() == QAccessible::DescriptionChanged ? QAccessible::Description
                                                                        : QAccessible::Name);
    }
    recording->push_back({event->object(), event->type(), text});
}

// Every event that the bridge would send, recorded instead; as it was afterwards.
class EventRecording {
  public:
    EventRecording() {
        recording = &heard;
        previous_ = QAccessible::installUpdateHandler(Record);
    }
    ~EventRecording() {
        QAccessible::installUpdateHandler(previous_);
        recording = nullptr;
    }
    std::vector<Heard> heard;

  private:
    QAccessible::UpdateHandler previous_ = nullptr;
};

std::vector<Heard> TextChangesOf(const std::vector<Heard>& heard, QObject* panel) {
    std::vector<Heard> out;
    for (const Heard& h : heard) {
        if (h.object == panel &&
            (h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged)) {
            out.push_back(h);
        }
    }
    return out;
}

TEST(AccessibleEvents, TheCluesOfAScanAreToldOncePerIntervalAndLastAsTheySettled) {
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    ScriptedServer notFound{"127.0.0.3", testserver::Reply("only hay")};
    constexpr int kLines = 120;
    std::string list;
    for (int i = 0; i < kLines; ++i) {
        list += (i % 2 == 0 ? "127.0.0.2/" : "127.0.0.3/") + std::to_string(i) + "\r\n";
    }
    WindowDriver d;
    TempDir dir;
    d->ShowClues1->trigger();
    d.Open(dir.Write("list.url", list));
    d.Type("needle");

    EventRecording events;
    QElapsedTimer scan;
    scan.start();
    d.Scan();
    const qint64 ms = scan.elapsed();
    ASSERT_EQ(d.Results().size(), static_cast<std::size_t>(kLines));

    // Each line writes the two clues about ten times; told once per interval, a panel is
    // told at most once for every interval the scan lasted, and once as it ends.
    const std::size_t bound = static_cast<std::size_t>(ms / 100) + 2;
    for (TPanel* clue : {d->Clue, d->Clue2}) {
        SCOPED_TRACE(clue->objectName().toStdString());
        const std::vector<Heard> told = TextChangesOf(events.heard, clue);
        EXPECT_LE(told.size(), bound) << "the scan took " << ms << " ms";
        EXPECT_LT(told.size(), static_cast<std::size_t>(kLines));
        // The last event is raised when the scan has ended and carries what the panel then
        // shows; a reader that asks afterwards hears the same.
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().text, clue->Caption().trimmed());
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(clue);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->text(QAccessible::Name), clue->Caption().trimmed());
    }
}

TEST(AccessibleEvents, AChangeOnItsOwnIsToldWithinTheInterval) {
    WindowDriver d;
    d->ShowClues1->trigger();
    EventRecording events;
    d->Clue->SetCaption("Connecting");
    d->Clue->SetCaption("Socketed");
    EXPECT_TRUE(TextChangesOf(events.heard, d->Clue).empty()) << "told before the interval";
    ASSERT_TRUE(WaitFor([&] { return !TextChangesOf(events.heard, d->Clue).empty(); }, 2000));
    const std::vector<Heard> told = TextChangesOf(events.heard, d->Clue);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.back().text, "Socketed");
}

}  // namespace
