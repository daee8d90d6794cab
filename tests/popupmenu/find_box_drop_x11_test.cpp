// A tag chip dragged onto the find box, on a real display (a drag needs a
// windowing system that carries it).

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"
#include "ui/search_edit.h"
#include "ui/tag_view.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;

TEST(FindBoxDrop, ATagChipDroppedOnTheBoxIsSearchedForAsATag)
{
    const DataModelServices saved = Services();
    const PhraseFileServices savedFiles = FileServices();
    QTemporaryDir dir;
    TEventMonitor monitor;
    TTriggerRegistrySink sink{monitor};
    Services().triggers = &sink;
    FileServices().DataFolder = dir.path() + u'/';
    RegisterPhraseFileKind();
    SetSearchTriggerRegistry(&monitor);
    auto main = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("tester"), QString(),
                                            QString());
    main->AfterConstruction();
    auto *file = static_cast<TQozFile *>(
        main->InsertNew(main->LastChild(), dtFile, QStringLiteral("F"), QString(), false));
    file->SetLocationPath(dir.filePath(QStringLiteral("F.qzp")));
    file->LoadFile(false);
    file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("letter"), QString(), false);
    auto *memo = static_cast<TQozPhrase *>(
        file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("memo"), QString(), false));
    QString added;
    memo->AddTag(QStringLiteral("letters"), added);

    QList<TCustomQozData *> selected;
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        TMainPopups::TPorts p;
        p.MainFile = [&] { return main.get(); };
        p.SelectDataNode = [&](TCustomQozData *D) { selected << D; };
        p.MinCharSearch = [] { return 1; };
        p.SearchThresold = [] { return 100; };
        auto *box = new TMainPopups(&window, std::move(p));
        box->StartBackgroundCount = [](TCustomQozData *, const QString &, const QString &,
                                       TQozSearchTypes, bool, bool, bool) {};
        layout->addWidget(box->ListTree);
        layout->addWidget(box->SearchBar);
        auto *tags = new TTagView(&window);
        layout->addWidget(tags);
        tags->SetTags({QStringLiteral("letters")});
        window.resize(500, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        tags->grab();

        QWindow *win = window.windowHandle();
        const QPoint chip = tags->TagRects[0].center() + QPoint(-10, 0);
        QLineEdit *edit = box->FindEdit->Edit;
        const QPoint at = edit->mapTo(&window, edit->rect().center());
        bool released = false;
        // The drag runs its own loop: the pointer travels to the box and lets go there.
        QTimer::singleShot(100, [&] {
            QTest::mouseMove(win, at - QPoint(2, 0));
            QTimer::singleShot(50, [&] {
                QTest::mouseMove(win, at);
                QTimer::singleShot(50, [&] {
                    released = true;
                    QTest::mouseRelease(win, Qt::LeftButton, {}, at);
                });
            });
        });
        QTest::mousePress(tags, Qt::LeftButton, {}, chip);
        ASSERT_EQ(tags->MouseOnTag(), 0);
        const QPoint away = chip + QPoint(20, 0);
        QMouseEvent move(QEvent::MouseMove, away, tags->mapToGlobal(away), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(tags, &move);
        QApplication::processEvents();
        EXPECT_TRUE(released);
        // The chip's text, searched in the tags alone.
        EXPECT_EQ(edit->text(), QStringLiteral("letters"));
        EXPECT_EQ(box->CurrentSearchType, SearchTypeBit(3));
        box->SearchDelayTimerTimer();
        EXPECT_EQ(selected.value(0), memo);

        // Text from elsewhere is not taken.
        QMimeData text;
        text.setText(QStringLiteral("memo"));
        QDragEnterEvent over(at, Qt::CopyAction, &text, Qt::LeftButton, {});
        QApplication::sendEvent(edit, &over);
        EXPECT_FALSE(over.isAccepted());
        EXPECT_EQ(edit->text(), QStringLiteral("letters"));
    }
    main.reset();
    SetSearchTriggerRegistry(nullptr);
    Services() = saved;
    FileServices() = savedFiles;
    TMainPopups::ExtraSearchTypes = TMainPopups::TagSearchFlag = 0;
    TMainPopups::BackgroundFoundTypes = 0;
    TMainPopups::BackgroundFoundCount = 0;
}
