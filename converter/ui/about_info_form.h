#pragma once
// The about box: the program's name, description and versions, the merger list's data
// version, the rights notice, a link to the product page and the help page.

#include <QDialog>

#include "ui/dialogs.h"

class QLabel;
class QPushButton;

namespace soranix {

class TAboutInfoForm : public QDialog {
  Q_OBJECT

 public:
  // `programFolder` holds help/ (with its trailing separator).
  TAboutInfoForm(QWidget* owner, const QString& programFolder, ui::Dialogs& dialogs);

  static QString ProductPageAddress();

 private:
  void FormCreate();
  void HelpClicked();
  void ProductPageClicked();

  QString programFolder_;
  ui::Dialogs& dialogs_;
  QLabel* iconImage = nullptr;
  QLabel* descriptionLabel = nullptr;
  QLabel* titleHighlightLabel = nullptr;
  QLabel* titleShadowLabel = nullptr;
  QLabel* titleLabel = nullptr;
  QLabel* fileVersionLabel = nullptr;
  QLabel* productVersionLabel = nullptr;
  QLabel* dataVersionLabel = nullptr;
  QLabel* productPageLink = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* helpButton = nullptr;
};

}  // namespace soranix
