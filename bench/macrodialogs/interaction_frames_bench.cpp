// The frames of the input, key, form-field, mouse, message, wait, output and
// loop macros: each one's round trip (SetParameters then GetParameters) on a
// long parameter text of its own against the date-and-time frame on a text
// of the same length, each one's construction against the same widgets made
// in a bare QWidget, the list frames with 1,000 and 2,000 items, and the
// macro text field filled with 1,000 and 2,000 macros.
#include "common/offscreen_app.h" // bench/
#include "macrodialogs/calendar_msgbox_frames.h"
#include "macrodialogs/check_frames.h"
#include "macrodialogs/datetime_frame.h"
#include "macrodialogs/form_field_frames.h"
#include "macrodialogs/input_key_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/mouse_wait_frames.h"
#include "macrodialogs/output_loop_frames.h"
#include "ui/hotkey_edits.h"
#include "ui/spin_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

using namespace bvx;

namespace
{
struct TFrameCase {
    const char *Name;
    std::function<TMacroBaseFrame *()> Make;
    // The frame's longest text of its tests.
    const char *Text;
};

const std::vector<TFrameCase> &Frames()
{
    static const std::vector<TFrameCase> frames = {
        {"TInputMForm", [] { return new TInputMForm; },
         "-head Name -def {#clipboard} -single -required email"},
        {"TSimKeyForm", [] { return new TSimKeyForm; }, "LWIN {#SHIFT {#PGDN -count 4}}"},
        {"TAscForm", [] { return new TAscForm; }, "128"},
        {"TRndForm", [] { return new TRndForm; }, " 250 "},
        {"TSleepForm", [] { return new TSleepForm; }, "20000"},
        {"TClipboardForm", [] { return new TClipboardForm; }, " -cut "},
        {"TPasteOptsForm", [] { return new TPasteOptsForm; }, "-pastespeed 20 -method kbk"},
        {"TCalendarForm", [] { return new TCalendarForm; }, "-f dd.mm.yyyy -s 3W -head Date"},
        {"TMsgBoxDlg", [] { return new TMsgBoxDlg; }, "-head Q -text Go? -yes Sure -no nop"},
        {"TMousePosForm", [] { return new TMousePosForm; }, "-x 100 -y -20 -rel"},
        {"TSimMouseForm", [] { return new TSimMouseForm; },
         "CTRL {#SHIFT {#LWIN {#MIDDLEMOUSEBUTTON -count 1}}}"},
        {"TMacroDlgBubble", [] { return new TMacroDlgBubble; },
         "-title Note -text Saved {#clipboard} -onclick {#beep}"},
        {"TMacroDlgWaitFor", [] { return new TMacroDlgWaitFor; },
         "-webpageloaded https://example.org -timeout 9000"},
        {"TMacroDlgTimeCalc", [] { return new TMacroDlgTimeCalc; },
         "-time1 08:00 -time2 17:30 -f HH:NN -rp 30"},
        {"TSetLevelForm", [] { return new TSetLevelForm; }, "Level two"},
        {"TMacroDlgOutput", [] { return new TMacroDlgOutput; },
         "-target ~/a.docx -filetemplate ~/t.dotm -content {#clipboard} -open lowriter"},
        {"TMacroDlgOpenDlg", [] { return new TMacroDlgOpenDlg; },
         "-title T -filter Text|*.txt -initdir ~/docs -deffilename a.txt"},
        {"TMacroDlgDocgen", [] { return new TMacroDlgDocgen; },
         "-phrasesfolder sig -templatesfolder sig -defaulttemplate tpl1 -head Offer -file ~/out.docx "
         "-filetemplate ~/t.dotm"},
        {"TMacroDlgLoop", [] { return new TMacroDlgLoop; }, "a -count 1 b -count 4"},
        {"TMacroDlgInsertClb", [] { return new TMacroDlgInsertClb; }, "-exec -item 2"},
        {"TMacroDlgForm", [] { return new TMacroDlgForm; },
         "-text Order -width 640 -height 480 -fontsize 12"},
        {"TMacroDlgLabel", [] { return new TMacroDlgLabel; }, "-text Hello -visgroup G"},
        {"TMacroDlgEdit", [] { return new TMacroDlgEdit; }, "-text Age -required nonsense"},
        {"TMacroDlgCombo", [] { return new TMacroDlgCombo; },
         "-text Size -items S|M|L -vals 1|2|3 -def M -required -readonly"},
        {"TMacroDlgNum", [] { return new TMacroDlgNum; }, "-def 2,5"},
        {"TMacroDlgRadio", [] { return new TMacroDlgRadio; },
         "-text Size -hint h -items S|M -vals s|m -def M -required -horizontal"},
        {"TMacroDlgGroup", [] { return new TMacroDlgGroup; }, "-items a|b -lastenum & -enum  / "},
        {"TMacroDlgPhraseCombo", [] { return new TMacroDlgPhraseCombo; }, "-text P -source fld"},
        {"TMacroDlgCheckbox", [] { return new TMacroDlgCheckbox; },
         "-text Agree -vals yes|no -def True"},
        {"TMacroDlgCheckCombo", [] { return new TMacroDlgCheckCombo; },
         "-text Fruit -hint h -items a|b -vals 1|2 -uncheckedvals x|y -enum , -lastenum  or "},
        {"TMacroDlgRichCalendar", [] { return new TMacroDlgRichCalendar; }, "-format 1 -text When"},
    };
    return frames;
}

// A date-and-time text of Length characters: the format field takes it.
QString DateTimeText(int Length)
{
    QString t = QStringLiteral("-f ");
    while (t.size() < Length)
        t += QStringLiteral("dd.mm.yyyy ");
    return t.left(Length);
}

void RoundTrip(benchmark::State &State, TMacroBaseFrame &Frame, const QString &Text)
{
    for (auto _ : State) {
        Frame.SetParameters(Text);
        benchmark::DoNotOptimize(Frame.GetParameters());
    }
}

// The widgets a frame is made of, made again in a bare QWidget: every child
// of a kind below (a subclass as its nearest kind), composite ones (a combo
// box, the macro text field) whole, each as the frame set it up: a combo box
// with its editability and items, a label with its text and word wrap, a
// button with its text and its icon (the loaded one, shared).
using TWidgetMaker = std::function<QWidget *(QWidget *Parent, const QWidget *Original)>;
const std::map<QString, TWidgetMaker> &WidgetMakers()
{
    static const std::map<QString, TWidgetMaker> makers = {
        {QStringLiteral("QLabel"),
         [](QWidget *P, const QWidget *O) {
             auto *o = static_cast<const QLabel *>(O);
             auto *l = new QLabel(o->text(), P);
             l->setWordWrap(o->wordWrap());
             return l;
         }},
        {QStringLiteral("QLineEdit"), [](QWidget *P, const QWidget *) { return new QLineEdit(P); }},
        {QStringLiteral("QComboBox"),
         [](QWidget *P, const QWidget *O) {
             auto *o = static_cast<const QComboBox *>(O);
             auto *c = new QComboBox(P);
             c->setEditable(o->isEditable());
             for (int i = 0; i < o->count(); ++i)
                 c->addItem(o->itemText(i));
             return c;
         }},
        {QStringLiteral("QCheckBox"),
         [](QWidget *P, const QWidget *O) {
             return new QCheckBox(static_cast<const QCheckBox *>(O)->text(), P);
         }},
        {QStringLiteral("QRadioButton"),
         [](QWidget *P, const QWidget *O) {
             return new QRadioButton(static_cast<const QRadioButton *>(O)->text(), P);
         }},
        {QStringLiteral("QToolButton"),
         [](QWidget *P, const QWidget *O) {
             auto *b = new QToolButton(P);
             b->setIcon(static_cast<const QToolButton *>(O)->icon());
             return b;
         }},
        {QStringLiteral("QPushButton"),
         [](QWidget *P, const QWidget *O) {
             return new QPushButton(static_cast<const QPushButton *>(O)->text(), P);
         }},
        {QStringLiteral("QPlainTextEdit"), [](QWidget *P, const QWidget *) { return new QPlainTextEdit(P); }},
        {QStringLiteral("QTextEdit"), [](QWidget *P, const QWidget *) { return new QTextEdit(P); }},
        {QStringLiteral("QListWidget"), [](QWidget *P, const QWidget *) { return new QListWidget(P); }},
        {QStringLiteral("QDateEdit"), [](QWidget *P, const QWidget *) { return new QDateEdit(P); }},
        {QStringLiteral("QDoubleSpinBox"), [](QWidget *P, const QWidget *) { return new QDoubleSpinBox(P); }},
        {QStringLiteral("QSplitter"), [](QWidget *P, const QWidget *) { return new QSplitter(P); }},
        {QStringLiteral("QStackedWidget"), [](QWidget *P, const QWidget *) { return new QStackedWidget(P); }},
        {QStringLiteral("QGroupBox"), [](QWidget *P, const QWidget *) { return new QGroupBox(P); }},
        {QStringLiteral("QFrame"), [](QWidget *P, const QWidget *) { return new QFrame(P); }},
        {QStringLiteral("QWidget"), [](QWidget *P, const QWidget *) { return new QWidget(P); }},
        {QStringLiteral("bvx::TMacroEditFrame"), [](QWidget *P, const QWidget *) { return new TMacroEditFrame(P); }},
        {QStringLiteral("bvx::TStdSpinEdit"), [](QWidget *P, const QWidget *) { return new TStdSpinEdit(P); }},
        {QStringLiteral("bvx::TVisualHotkeyEdit"),
         [](QWidget *P, const QWidget *) { return new TVisualHotkeyEdit(P); }},
    };
    return makers;
}

// Kinds whose children belong to the frame, not to the widget itself.
bool IsContainer(const QString &Kind)
{
    return Kind == QLatin1String("QWidget") || Kind == QLatin1String("QFrame") ||
           Kind == QLatin1String("QGroupBox") || Kind == QLatin1String("QSplitter") ||
           Kind == QLatin1String("QStackedWidget");
}

struct TBareWidget {
    const TWidgetMaker *Make;
    const QWidget *Original;
};

void CollectWidgets(const QObject *Parent, std::vector<TBareWidget> &Out)
{
    for (const QObject *c : Parent->children()) {
        if (!c->isWidgetType())
            continue;
        auto it = WidgetMakers().end();
        QString kind;
        for (const QMetaObject *m = c->metaObject(); m && it == WidgetMakers().end(); m = m->superClass()) {
            kind = QLatin1String(m->className());
            it = WidgetMakers().find(kind);
        }
        if (it == WidgetMakers().end())
            continue;
        Out.push_back({&it->second, static_cast<const QWidget *>(c)});
        if (IsContainer(kind))
            CollectWidgets(c, Out);
    }
}

void BareWidgets(benchmark::State &State, const std::vector<TBareWidget> &Widgets)
{
    for (auto _ : State) {
        QWidget w;
        auto *l = new QVBoxLayout(&w);
        for (const TBareWidget &b : Widgets)
            l->addWidget((*b.Make)(&w, b.Original));
        benchmark::DoNotOptimize(&w);
    }
}

// Items lines for the list frames: "a0|a1|..." with values.
QString Items(int N, const char *Prefix)
{
    QStringList l;
    for (int i = 0; i < N; ++i)
        l << QStringLiteral("%1%2").arg(QLatin1String(Prefix)).arg(i);
    return l.join(u'|');
}

QString Template(int Macros)
{
    QString t;
    for (int i = 0; i < Macros; ++i)
        t += QStringLiteral("Line %1 {#calc %1+1 -digits 2 -round auto} text -x ")
                 .arg(i, 5, 10, QLatin1Char('0'));
    return t;
}

void BM_EditorFill(benchmark::State &State)
{
    bench::OffscreenApp();
    const QString text = Template(int(State.range(0)));
    TMacroEditFrame field;
    for (auto _ : State)
        field.SetText(text);
}
BENCHMARK(BM_EditorFill)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CheckListItems(benchmark::State &State)
{
    bench::OffscreenApp();
    const int n = int(State.range(0));
    const QString text = QStringLiteral("-text Fruit -items ") + Items(n, "item") + QStringLiteral(" -vals ") +
                         Items(n, "v") + QStringLiteral(" -uncheckedvals ") + Items(n, "u");
    TMacroDlgCheckCombo f;
    RoundTrip(State, f, text);
}
BENCHMARK(BM_CheckListItems)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RadioItems(benchmark::State &State)
{
    bench::OffscreenApp();
    const int n = int(State.range(0));
    const QString text =
        QStringLiteral("-text Size -items ") + Items(n, "item") + QStringLiteral(" -vals ") + Items(n, "v");
    TMacroDlgRadio f;
    RoundTrip(State, f, text);
}
BENCHMARK(BM_RadioItems)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ComboItems(benchmark::State &State)
{
    bench::OffscreenApp();
    const int n = int(State.range(0));
    const QString text =
        QStringLiteral("-text Size -items ") + Items(n, "item") + QStringLiteral(" -vals ") + Items(n, "v");
    TMacroDlgCombo f;
    RoundTrip(State, f, text);
}
BENCHMARK(BM_ComboItems)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// One round trip and one construction pair per frame.
const bool kRegistered = [] {
    for (const TFrameCase &c : Frames()) {
        benchmark::RegisterBenchmark((std::string("BM_RoundTrip/") + c.Name).c_str(),
                                     [&c](benchmark::State &State) {
                                         bench::OffscreenApp();
                                         std::unique_ptr<TMacroBaseFrame> f(c.Make());
                                         RoundTrip(State, *f, QString::fromUtf8(c.Text));
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_DateTimeSameLength/") + c.Name).c_str(),
                                     [&c](benchmark::State &State) {
                                         bench::OffscreenApp();
                                         TDateTimeForm f;
                                         RoundTrip(State, f, DateTimeText(int(qstrlen(c.Text))));
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_Construct/") + c.Name).c_str(),
                                     [&c](benchmark::State &State) {
                                         bench::OffscreenApp();
                                         for (auto _ : State) {
                                             std::unique_ptr<TMacroBaseFrame> f(c.Make());
                                             benchmark::DoNotOptimize(f.get());
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_BareWidgets/") + c.Name).c_str(),
                                     [&c](benchmark::State &State) {
                                         bench::OffscreenApp();
                                         std::unique_ptr<TMacroBaseFrame> f(c.Make());
                                         std::vector<TBareWidget> widgets;
                                         CollectWidgets(f.get(), widgets);
                                         State.counters["widgets"] = double(widgets.size());
                                         BareWidgets(State, widgets);
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
