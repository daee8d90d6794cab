// The fill-in form of a large order form: opening it and laying it out again
// after a visibility group changes; the check-list combo box reading a long
// pasted list into check marks.
#include "common/offscreen_app.h" // bench/
#include "macroforms/check_combo_box.h"
#include "macroforms/form_designer.h"
#include "macroforms/form_field_builder.h"
#include "macroforms/form_window.h"

#include <QApplication>
#include <QCheckBox>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

// N fields of mixed kinds; every fifth a check box that switches the group
// of the four fields after it.
void FillOrderForm(TFormular &Form, int N)
{
    // BM_OpenOrderForm fills the same form on each iteration, so it is emptied here first;
    // otherwise the fields would pile up and later iterations would time a larger form.
    Form.Clear(false);
    for (int i = 0; i < N; ++i) {
        // Integer division gives five consecutive fields one group: i = 5 to 9 all get Part1, with
        // 5 as its check box and 6 to 9 as the fields it switches.
        const QString group = QStringLiteral("Part%1").arg(i / 5);
        switch (i % 5) {
        case 0:
            // The check box's text is the group name itself, and the other four cases repeat it
            // after -visgroup, so both must be built from the same string.
            Form.AddControl(4, QStringLiteral("-text %1 -def true").arg(group), QString());
            break;
        case 1:
            Form.AddControl(3,
                            QStringLiteral("-text Item%1 -single -visgroup %2").arg(i).arg(group),
                            QString());
            break;
        case 2:
            Form.AddControl(6,
                            QStringLiteral("-text Colour%1 -items Red|Green|Blue -visgroup %2")
                                .arg(i)
                                .arg(group),
                            QString());
            break;
        case 3:
            Form.AddControl(10,
                            QStringLiteral("-text Count%1 -def 1 -visgroup %2").arg(i).arg(group),
                            QString());
            break;
        default:
            Form.AddControl(
                5, QStringLiteral("-text Size%1 -items S|M|L -visgroup %2").arg(i).arg(group),
                QString());
            break;
        }
    }
}

void BM_OpenOrderForm(benchmark::State &State)
{
    bench::OffscreenApp();
    TFormular form;
    const int n = int(State.range(0));
    for (auto _ : State) {
        FillOrderForm(form, n);
        benchmark::DoNotOptimize(form.FormControls());
    }
}
BENCHMARK(BM_OpenOrderForm)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterGroupToggle(benchmark::State &State)
{
    bench::OffscreenApp();
    TFormular form;
    FillOrderForm(form, int(State.range(0)));
    // Field 0 comes from case 0 of FillOrderForm. The cast relies on that order: it yields null
    // for a field that is not a QCheckBox.
    auto *box = qobject_cast<QCheckBox *>(form.RootControl()->FieldAt(0));
    for (auto _ : State) {
        // Each click flips the state, so iterations alternate between the two layouts and the
        // reported time averages both. Only Part0 changes, whatever the form's size.
        box->click();
        // No event loop runs here, so events posted to the form are delivered by hand; work left
        // pending would fall outside the iteration that caused it.
        QApplication::sendPostedEvents(&form);
        benchmark::DoNotOptimize(form.height());
    }
}
BENCHMARK(BM_RelayoutAfterGroupToggle)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_UpdateChecksFromText(benchmark::State &State)
{
    bench::OffscreenApp();
    const int items = int(State.range(0)), values = int(State.range(1));
    TCheckComboBox box;
    for (int i = 0; i < items; ++i)
        box.AddItem(QStringLiteral("Item %1").arg(i), nullptr);
    QStringList pasted;
    // Doubling i picks every second entry: 250 values over 500 items end at "item 498". Values
    // must stay within half the items for each to have an entry. The lower-case "item" differs
    // from the entries' "Item".
    for (int i = 0; i < values; ++i)
        pasted << QStringLiteral("item %1").arg(i * 2);
    box.SetText(pasted.join(QStringLiteral("; ")));
    for (auto _ : State) {
        box.UpdateChecksFromText();
        benchmark::DoNotOptimize(box.DropDownChecks);
    }
}
// Both counts double, so items times values grows fourfold, from 125,000 to 500,000; this
// separates linear from pairwise cost.
BENCHMARK(BM_UpdateChecksFromText)
    ->Args({500, 250})
    ->Args({1000, 500})
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace
{
void BM_DesignerRoundTrip(benchmark::State &State)
{
    bench::OffscreenApp();
    const int n = int(State.range(0));
    QStringList items, vals;
    for (int i = 0; i < n; ++i) {
        items << QStringLiteral("Entry %1").arg(i);
        vals << QStringLiteral("v%1").arg(i);
    }
    // The two-argument arg() fills both places in one pass, so text inside the items is never
    // taken for a placeholder.
    const QString text = QStringLiteral("-text Choice -type 4 -items %1 -vals %2 -def Entry 1")
                             .arg(items.join(u'|'), vals.join(u'|'));
    TMacroDlgSuperForm designer;
    for (auto _ : State) {
        designer.SetParameters(text);
        benchmark::DoNotOptimize(designer.GetParameters());
    }
}
BENCHMARK(BM_DesignerRoundTrip)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace
