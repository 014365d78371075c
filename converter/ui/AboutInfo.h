#pragma once
// The about box: the program's name, description and versions, the merger list's data
// version, the rights notice, a link to the product page and the help page.

#include <QDialog>

class QLabel;
class QPushButton;

namespace soranix {

class TAboutInfoForm : public QDialog {
  Q_OBJECT

 public:
  // `programFolder` holds help/ (with its trailing separator).
  TAboutInfoForm(QWidget* owner, const QString& programFolder);

  static QString ProductPageAddress();

 private:
  void FormCreate();
  void Button4Click();
  void Label15Click();

  QString programFolder_;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* TitleLabel1 = nullptr;
  QLabel* TitleLabel2 = nullptr;
  QLabel* TitleLabel3 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label18 = nullptr;
  QLabel* Label15 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button4 = nullptr;
};

}  // namespace soranix
