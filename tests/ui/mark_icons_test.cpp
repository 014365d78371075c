// Each mark of the results list shows an icon of its own in the 行 column, so that a ？ row
// does not read as a ！ row; an unmarked row shows none.
#include <QIcon>
#include <QImage>
#include <QtTest>

#include "results/results_list.h"
#include "ui/results_view.h"

using namespace soranix;

class MarkIconsTest : public QObject {
  Q_OBJECT

 private slots:
  void eachMarkHasItsOwnIcon() {
    const ResultMark marks[] = {ResultMark::rmHasAlternatives, ResultMark::rmOldNameMissing, ResultMark::rmNotCurrentAddress,
                                ResultMark::rmNotShiftJis,     ResultMark::rmTooLong,        ResultMark::rmNone};
    ResultsList results;
    ui::ResultsModel model(results);
    for (const ResultMark mark : marks) {
      ConversionResult row;
      row.LineIndex = static_cast<long>(results.Count()) + 1;
      row.Mark = mark;
      results.Append(row);
    }
    auto image = [&](int row) { return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(12, 12).toImage(); };
    QList<QImage> shown;
    for (int row = 0; row < 4; ++row) {
      QVERIFY2(!image(row).isNull(), qPrintable(QStringLiteral("row %1 has no icon").arg(row)));
      QVERIFY2(!shown.contains(image(row)), qPrintable(QStringLiteral("row %1 looks like an earlier mark").arg(row)));
      shown << image(row);
    }
    QCOMPARE(image(4), image(3));  // both kinds of rows left unchanged are ×
    QVERIFY(model.index(5, 0).data(Qt::DecorationRole).isNull());
  }
};

QTEST_MAIN(MarkIconsTest)
#include "mark_icons_test.moc"
