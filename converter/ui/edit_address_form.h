#pragma once
// The address edit dialog: the three new address parts of one result, each in an editable
// combo box whose list offers the parts of the result's alternatives.

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "engine/rewrite.h"
#include "ui/dialogs.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace soranix {

class TEditAddressForm : public QDialog {
  Q_OBJECT

 public:
  TEditAddressForm(QWidget* owner, ui::Dialogs& dialogs);

  // The drop-down lists and the starting texts, Shift-JIS.
  void SetChoices(const std::array<std::vector<std::string>, 3>& choices);
  void SetTexts(const AddressParts& parts);
  // The three texts as they stand, Shift-JIS; valid after the dialog closed with OK.
  const AddressParts& Texts() const { return texts_; }

  void accept() override;

 private:
  QComboBox* Combo(std::size_t part) const { return combos_[part]; }

  ui::Dialogs& dialogs_;
  std::array<QLabel*, 3> labels_{};
  std::array<QComboBox*, 3> combos_{};
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  // What each box started from (its edit text or the list entry picked last): the parts of
  // the text the user leaves alone keep these bytes.
  AddressParts origins_;
  AddressParts texts_;
};

}  // namespace soranix
