// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings window: every choice of a run (colour, font, pace, pictures,
// reading mode, the text) and the start button.

#include <memory>

#include "kit/buttons/BitBtn.h"
#include "kit/buttons/CheckBox.h"
#include "kit/buttons/RadioGroup.h"
#include "kit/controls/Bevel.h"
#include "kit/controls/Label.h"
#include "kit/dialogs/Dialogs.h"
#include "kit/fields/ColorBox.h"
#include "kit/fields/FileListBox.h"
#include "kit/fields/Memo.h"
#include "kit/fields/SpinEdit.h"
#include "kit/forms/Form.h"
#include "store/files/IniFile.h"

namespace velmora {

class TForm1 : public kit::TForm {
 public:
  TForm1();

  kit::TBitBtn* BitBtn1;
  kit::TLabel* Label1;
  kit::TColorBox* ColorBox1;
  kit::TBitBtn* BitBtn2;
  kit::TLabel* Label2;
  kit::TBitBtn* BitBtn4;
  kit::TBitBtn* BitBtn5;
  std::unique_ptr<kit::TFontDialog> FontDialog1;
  kit::TBevel* Bevel1;
  kit::TSpinEdit* SpinEdit1;
  kit::TBevel* Bevel2;
  kit::TLabel* Label3;
  std::unique_ptr<kit::TOpenDialog> OpenDialog1;
  kit::TMemo* Memo1;
  kit::TCheckBox* CheckBox1;
  kit::TRadioGroup* RadioGroup1;
  kit::TFileListBox* FileListBox1;

  void FormCreate(kit::TObject* Sender);
  void FormClose(kit::TObject* Sender, kit::TCloseAction& Action);
  void BitBtn1Click(kit::TObject* Sender);
  void ColorBox1Change(kit::TObject* Sender);
  void BitBtn2Click(kit::TObject* Sender);
  void BitBtn4Click(kit::TObject* Sender);
  void BitBtn5Click(kit::TObject* Sender);
  void FontDialog1Apply(kit::TObject* Sender);
  void OpenDialog1CanClose(kit::TObject* Sender, bool& CanClose);
  void RadioGroup1Click(kit::TObject* Sender);

  // The settings file, bound to Config.ini from the window's creation on.
  std::unique_ptr<store::IniFile> Settings;

  // The reading folder, under the program folder.
  static std::string ReadingFolder();
};

extern TForm1* Form1;

}  // namespace velmora
