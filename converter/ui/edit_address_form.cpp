/*
 * Lets the user edit the three parts of an address as Unicode text while the result stays in
 * Shift-JIS. SetChoices fills the lists and SetTexts then puts in the starting texts; both keep
 * the raw bytes beside what is shown. On OK, accept passes each box's text together with its
 * original bytes to EncodeEdited, and either all three results reach texts_ or the dialog stays
 * open.
 */
#include "ui/edit_address_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"
#include "ui/sjis_edit.h"
#include "ui/system_font.h"

namespace soranix {

using ui::FromSjis;

namespace {

// How many half-width characters a part's box shows without scrolling.
constexpr int kPartCharacters = 44;

}  // namespace

TEditAddressForm::TEditAddressForm(QWidget* owner, ui::Dialogs& dialogs) : QDialog(owner), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TEditAddressForm"));
  setWindowTitle(QStringLiteral("住所の編集"));
  ui::ApplyIconTitleFont(this);

  auto* parts = new QGridLayout;
  parts->setColumnStretch(1, 1);
  const char16_t* captions[] = {u"住所&1", u"住所&2", u"住所&3"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    // NoInsert keeps typed text from joining the list, where it would have no Shift-JIS bytes as
    // its item data.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for a long town part in the font in use, however short the entries.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kPartCharacters);
    auto* label = new QLabel(QString::fromUtf16(captions[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    label->setBuddy(combo);
    // Picking an entry makes its bytes the starting point of further typing.
    connect(combo, &QComboBox::activated, this, [this, i](int index) {
      // The activated signal comes from the user's picks and not from setCurrentIndex, so SetTexts
      // does not pass through here.
      const QByteArray bytes = combos_[i]->itemData(index).toByteArray();
      origins_[i] = bytes.toStdString();
    });
    parts->addWidget(label, static_cast<int>(i), 0);
    parts->addWidget(combo, static_cast<int>(i), 1);
    labels_[i] = label;
    combos_[i] = combo;
  }

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("Button1"));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &TEditAddressForm::accept);
  cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  cancelButton->setObjectName(QStringLiteral("Button2"));
  connect(cancelButton, &QPushButton::clicked, this, &TEditAddressForm::reject);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);

  const int line = fontMetrics().height();
  parts->setVerticalSpacing(line * 2 / 3);
  parts->setHorizontalSpacing(line);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(line + 4, line + 4, line + 4, line / 2);
  layout->addLayout(parts);
  layout->addStretch();
  layout->addSpacing(line);
  layout->addWidget(buttons);
  setTabOrder(combos_[0], combos_[1]);
  setTabOrder(combos_[1], combos_[2]);
  setTabOrder(combos_[2], okButton);
  setTabOrder(okButton, cancelButton);
}

// Appends to whatever the lists already hold. Qt makes the first entry added to an empty list
// current and shows it, so SetTexts has to run afterwards to put the real text in.
void TEditAddressForm::SetChoices(const std::array<std::vector<std::string>, 3>& choices) {
  for (std::size_t i = 0; i < 3; ++i) {
    for (const std::string& choice : choices[i]) combos_[i]->addItem(FromSjis(choice), QByteArray::fromStdString(choice));
  }
}

void TEditAddressForm::SetTexts(const AddressParts& parts) {
  for (std::size_t i = 0; i < 3; ++i) {
    // Deselecting clears the edit line, so it has to come before the new text is set.
    combos_[i]->setCurrentIndex(-1);
    combos_[i]->setEditText(FromSjis(parts[i]));
    origins_[i] = parts[i];
  }
  combos_[0]->setFocus();
}

void TEditAddressForm::accept() {
  // The results gather in a local first: if part 2 is refused after part 1 was encoded, texts_ is
  // still untouched.
  AddressParts texts;
  for (std::size_t i = 0; i < 3; ++i) {
    const QByteArray typed = combos_[i]->currentText().toUtf8();
    const ui::EditedSjis edited =
        ui::EncodeEdited(origins_[i], std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
    if (!edited.ok()) {
      dialogs_.Show(this, ui::MessageKind::Warning,
                    QStringLiteral("住所%1 の「%2」は Shift-JIS で表せない文字のため使えません。\n別の文字に置き換えてください。")
                        .arg(i + 1)
                        .arg(ui::Utf8(edited.refused)));
      // The loop stops at the first refused part and puts the user into that box; later parts are
      // checked on the next OK.
      combos_[i]->setFocus();
      return;
    }
    texts[i] = edited.bytes;
  }
  texts_ = texts;
  QDialog::accept();
}

}  // namespace soranix
