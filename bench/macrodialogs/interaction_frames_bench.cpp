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
// of a kind below, composite ones (a combo box, the macro text field) whole.
using TWidgetMaker = std::function<QWidget *(QWidget *)>;
const std::map<QString, TWidgetMaker> &WidgetMakers()
{
    static const std::map<QString, TWidgetMaker> makers = {
        {QStringLiteral("QLabel"), [](QWidget *P) { return new QLabel(QStringLiteral("Label:"), P); }},
        {QStringLiteral("QLineEdit"), [](QWidget *P) { return new QLineEdit(P); }},
        {QStringLiteral("QComboBox"), [](QWidget *P) { return new QComboBox(P); }},
        {QStringLiteral("QCheckBox"), [](QWidget *P) { return new QCheckBox(QStringLiteral("Check"), P); }},
        {QStringLiteral("QRadioButton"), [](QWidget *P) { return new QRadioButton(QStringLiteral("Radio"), P); }},
        {QStringLiteral("QToolButton"), [](QWidget *P) { return new QToolButton(P); }},
        {QStringLiteral("QPushButton"), [](QWidget *P) { return new QPushButton(QStringLiteral("Push"), P); }},
        {QStringLiteral("QPlainTextEdit"), [](QWidget *P) { return new QPlainTextEdit(P); }},
        {QStringLiteral("QTextEdit"), [](QWidget *P) { return new QTextEdit(P); }},
        {QStringLiteral("QListWidget"), [](QWidget *P) { return new QListWidget(P); }},
        {QStringLiteral("QDateEdit"), [](QWidget *P) { return new QDateEdit(P); }},
        {QStringLiteral("QSplitter"), [](QWidget *P) { return new QSplitter(P); }},
        {QStringLiteral("QStackedWidget"), [](QWidget *P) { return new QStackedWidget(P); }},
        {QStringLiteral("QGroupBox"), [](QWidget *P) { return new QGroupBox(P); }},
        {QStringLiteral("QWidget"), [](QWidget *P) { return new QWidget(P); }},
        {QStringLiteral("QFrame"), [](QWidget *P) { return new QFrame(P); }},
        {QStringLiteral("bvx::TMacroEditFrame"), [](QWidget *P) { return new TMacroEditFrame(P); }},
        {QStringLiteral("bvx::TStdSpinEdit"), [](QWidget *P) { return new TStdSpinEdit(P); }},
        {QStringLiteral("bvx::TVisualHotkeyEdit"), [](QWidget *P) { return new TVisualHotkeyEdit(P); }},
    };
    return makers;
}

// Classes whose children belong to the widget itself.
bool IsWhole(const QString &Class)
{
    return Class != QLatin1String("QWidget") && Class != QLatin1String("QFrame") &&
           Class != QLatin1String("QGroupBox") && Class != QLatin1String("QSplitter") &&
           Class != QLatin1String("QStackedWidget");
}

void CollectWidgets(const QObject *Parent, std::vector<const TWidgetMaker *> &Out)
{
    for (const QObject *c : Parent->children()) {
        if (!c->isWidgetType())
            continue;
        const QString cls = QLatin1String(c->metaObject()->className());
        const auto it = WidgetMakers().find(cls);
        if (it != WidgetMakers().end())
            Out.push_back(&it->second);
        if (it == WidgetMakers().end() || !IsWhole(cls))
            CollectWidgets(c, Out);
    }
}

void BareWidgets(benchmark::State &State, const std::vector<const TWidgetMaker *> &Makers)
{
    for (auto _ : State) {
        QWidget w;
        auto *l = new QVBoxLayout(&w);
        for (const TWidgetMaker *m : Makers)
            l->addWidget((*m)(&w));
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
                                         std::vector<const TWidgetMaker *> makers;
                                         CollectWidgets(f.get(), makers);
                                         f.reset();
                                         State.counters["widgets"] = double(makers.size());
                                         BareWidgets(State, makers);
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
