// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1/Unit1.h"

#include "Unit2/Unit2.h"
#include "kit/forms/Application.h"
#include "kit/forms/Language.h"
#include "store/Error.h"
#include "store/files/Paths.h"

namespace velmora {

using namespace kit;

// Form2 reads the reading mode, the text and the pace box through this pointer (RadioGroup1,
// Memo1, SpinEdit1), so it must point at the settings window before any run starts.
TForm1* Form1 = nullptr;

namespace {

// The bold navy caption face that Label1, Label3 and CheckBox1 share.
const TFont kCaptionFont("MS Sans Serif", -13, clNavy, {TFontStyle::fsBold});

// Reads the colour, height, name and size of a font from the settings file, in
// that order: the size, applied last, decides the height.
void LoadFont(const store::IniFile& settings, TFont& font) {
  font.SetColor(settings.ReadInteger("font", "color", 0));
  font.SetHeight(settings.ReadInteger("font", "height", -27));
  font.SetName(settings.ReadString("font", "name", "Times New Roman"));
  font.SetSize(settings.ReadInteger("font", "size", 20));
}

}  // namespace

// Builds each control with its place and look, finishes the layout, then binds the handlers, so no
// handler is wired before every control it touches exists.
TForm1::TForm1() : TForm("Form1") {
  // clang-format off
  SetCaption(u8"Velmora");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetClientSize(292, 242);
  SetPosition(383, 196);
  SetColor(clBtnFace);
  SetFont(TFont("MS Sans Serif", -11, clWindowText));

  BitBtn1 = new TBitBtn(this, "BitBtn1");
  BitBtn1->SetBounds(96, 184, 97, 25);
  BitBtn1->SetCaption(u8"Обзор...");

  Label1 = new TLabel(this, "Label1");
  Label1->SetBounds(0, 8, 84, 16);
  Label1->SetFont(kCaptionFont);
  Label1->SetCaption(u8"Цвет фона:");

  ColorBox1 = new TColorBox(this, "ColorBox1");
  ColorBox1->SetBounds(88, 8, 113, 22);
  using enum TColorBoxStyle;
  ColorBox1->SetStyle({cbStandardColors, cbExtendedColors, cbSystemColors, cbIncludeDefault,
                       cbCustomColor, cbPrettyNames});
  ColorBox1->SetItemHeight(16);
  ColorBox1->SetFlat(true);

  BitBtn2 = new TBitBtn(this, "BitBtn2");
  BitBtn2->SetBounds(208, 8, 81, 25);
  BitBtn2->SetCaption(u8"Шрифт...");
  BitBtn2->SetFont(TFont("MS Sans Serif", -13, clMaroon, {TFontStyle::fsBold}));

  Label2 = new TLabel(this, "Label2");
  Label2->SetAutoSize(false);
  Label2->SetBounds(8, 112, 273, 57);
  Label2->SetAlignment(TAlignment::taCenter);
  // The quote in the face is the form's own: SettingsFileTest.AnEmptyNameKeepsTheFacesOfTheForm
  Label2->SetFont(TFont("Courier New'", -27, clGray, {TFontStyle::fsBold}, RUSSIAN_CHARSET));
  Label2->SetCaption(u8"Пример");

  BitBtn4 = new TBitBtn(this, "BitBtn4");
  BitBtn4->SetBounds(96, 216, 97, 25);
  BitBtn4->SetCaption(u8"Старт");
  BitBtn4->SetKind(TBitBtnKind::bkOK);

  BitBtn5 = new TBitBtn(this, "BitBtn5");
  BitBtn5->SetBounds(200, 216, 90, 25);
  BitBtn5->SetCaption(u8"&Закрыть");
  BitBtn5->SetKind(TBitBtnKind::bkClose);

  FontDialog1 = std::make_unique<TFontDialog>("FontDialog1");
  FontDialog1->SetFont(TFont("Arial", -29, clGray, {}, RUSSIAN_CHARSET));

  Bevel1 = new TBevel(this, "Bevel1");
  Bevel1->SetBounds(0, 104, 289, 73);
  Bevel1->SetStyle(TBevelStyle::bsLowered);

  SpinEdit1 = new TSpinEdit(this, "SpinEdit1");
  SpinEdit1->SetBounds(232, 45, 53, 22);
  SpinEdit1->SetLimits(0, 0);
  // The pace is counted in steps of 10 ms: the run start turns this 10 into a line interval of 100
  // ms.
  SpinEdit1->SetValue(10);

  Bevel2 = new TBevel(this, "Bevel2");
  Bevel2->SetBounds(0, 40, 289, 49);
  Bevel2->SetStyle(TBevelStyle::bsRaised);

  Label3 = new TLabel(this, "Label3");
  Label3->SetBounds(4, 45, 207, 16);
  Label3->SetFont(kCaptionFont);
  // "(ms)" of a box that counts 10 ms: FormsTest.SettingsWindowComponentsStandAtTheirFormValues
  Label3->SetCaption(u8"Частота смены кадров (ms):");

  OpenDialog1 = std::make_unique<TOpenDialog>("OpenDialog1");
  OpenDialog1->SetFilter("*.txt|*.txt");
  OpenDialog1->SetDefaultExt("*.txt");

  Memo1 = new TMemo(this, "Memo1");
  // Below the client area, never seen: FormsTest.SettingsWindowComponentsStandAtTheirFormValues
  Memo1->SetBounds(8, 288, 273, 201);

  CheckBox1 = new TCheckBox(this, "CheckBox1");
  CheckBox1->SetBounds(3, 66, 193, 17);
  CheckBox1->SetCaption(u8"Показывать мандалы");
  CheckBox1->SetCaptionLeft(true);
  CheckBox1->SetFont(kCaptionFont);

  RadioGroup1 = new TRadioGroup(this, "RadioGroup1");
  RadioGroup1->SetBounds(0, 184, 89, 57);
  RadioGroup1->SetCaption(u8"Режим чтения");
  RadioGroup1->SetItems({u8"Auto", u8"Manual"});
  // Index 1 is Manual, so the browse button starts visible, as RadioGroup1Click would leave it.
  RadioGroup1->SetItemIndex(1);

  FileListBox1 = new TFileListBox(this, "FileListBox1");
  // Below the client area too, as Memo1: FormsTest.SettingsWindowComponentsStandAtTheirFormValues
  FileListBox1->SetBounds(88, 288, 169, 81);
  FileListBox1->SetItemHeight(13);

  FinishLayout({BitBtn1, ColorBox1, BitBtn2, BitBtn4, BitBtn5, SpinEdit1, Memo1, CheckBox1,
                RadioGroup1, FileListBox1});

  OnCreate = Bind(this, &TForm1::FormCreate);
  OnClose = Bind(this, &TForm1::FormClose);
  BitBtn1->OnClick = Bind(this, &TForm1::BitBtn1Click);
  ColorBox1->OnChange = Bind(this, &TForm1::ColorBox1Change);
  BitBtn2->OnClick = Bind(this, &TForm1::BitBtn2Click);
  BitBtn4->OnClick = Bind(this, &TForm1::BitBtn4Click);
  BitBtn5->OnClick = Bind(this, &TForm1::BitBtn5Click);
  FontDialog1->OnApply = Bind(this, &TForm1::FontDialog1Apply);
  OpenDialog1->OnCanClose = Bind(this, &TForm1::OpenDialog1CanClose);
  RadioGroup1->OnClick = Bind(this, &TForm1::RadioGroup1Click);
  // clang-format on
}

std::string TForm1::ReadingFolder() {
  // Both the open dialog's first folder and the file list of the Auto mode come from here, so they
  // always name the same folder.
  return store::JoinPath(Application->ProgramFolder(), "To_read");
}

void TForm1::FormCreate(TObject*) {
  OpenDialog1->SetInitialDir(ReadingFolder());
  // Made on creation and kept for FormClose, which saves through it.
  Settings =
      std::make_unique<store::IniFile>(store::JoinPath(Application->ProgramFolder(), "Config.ini"));
  // One stored colour sets both the colour box and the sample label, so they start in agreement; 0
  // is the default when the key is absent.
  const TColor background = Settings->ReadInteger("options", "fonecolor", 0);
  ColorBox1->SetSelected(background);
  Label2->SetColor(background);
  SpinEdit1->SetValue(Settings->ReadInteger("options", "Delay", 10));
  CheckBox1->SetChecked(Settings->ReadBool("options", "manShowing", true));
  // Starts from the label's own font so that any attribute LoadFont does not touch, such as the
  // style or charset, stays as the form set it.
  TFont sample = Label2->Font();
  LoadFont(*Settings, sample);
  Label2->SetFont(sample);
  // The dialog gets the same stored face as the sample, so it opens on the font the reader last
  // chose.
  TFont dialog = FontDialog1->Font();
  LoadFont(*Settings, dialog);
  FontDialog1->SetFont(dialog);
  FileListBox1->SetDirectory(store::WithSeparator(ReadingFolder()));
}

// The seven writes are one save, so that a close cut short leaves the old settings or the new
// ones, never some of each.
void TForm1::FormClose(TObject*, TCloseAction&) {
  store::IniChanges changes;
  // These are the keys FormCreate reads, so the next start restores this window as it was closed.
  changes.WriteInteger("options", "fonecolor", ColorBox1->Selected());
  changes.WriteInteger("options", "Delay", SpinEdit1->Value());
  changes.WriteBool("options", "manShowing", CheckBox1->Checked());
  const TFont& font = Label2->Font();
  changes.WriteInteger("font", "color", font.Color());
  changes.WriteInteger("font", "height", font.Height());
  changes.WriteString("font", "name", font.Name());
  changes.WriteInteger("font", "size", font.Size());
  Settings->Save(changes);
}

void TForm1::BitBtn1Click(TObject*) {
  // Choosing a file runs OpenDialog1CanClose, which loads it into Memo1 for the Manual mode.
  OpenDialog1->Execute();
}

void TForm1::ColorBox1Change(TObject*) {
  Label2->SetColor(ColorBox1->Selected());
}

void TForm1::BitBtn2Click(TObject*) {
  FontDialog1->Execute();
}

// Sets up a run on Form2 from this window's choices. In Manual mode the caption is the opened
// file; in Auto mode it becomes a file drawn from the reading folder.
void TForm1::BitBtn4Click(TObject*) {
  Form2->Show();
  Form2->SetCaption(OpenDialog1->FileName());
  // Label1 keeps its line: ReaderControlsTest.StepKeysGoFromTheLineOnShowWhateverTheIndexSays
  Form2->Timer1->SetEnabled(true);
  // The display panel takes the sample label's colour and font, so the run looks as the sample
  // did.
  Form2->Panel1->SetColor(Label2->Color());
  Form2->Panel1->SetFont(Label2->Font());
  Form2->PlaceLabel();
  // The check box decides at every run start whether pictures flash.
  Form2->Timer2->SetEnabled(CheckBox1->Checked());
  // The pictures are read only when they will flash, after Show and PlaceLabel have given the
  // image its size.
  if (CheckBox1->Checked()) Form2->PreparePictures();
  // The box's value is in 10 ms steps: a value of 25 gives an interval of 250 ms.
  Form2->Timer1->SetInterval(static_cast<std::uint32_t>(SpinEdit1->Value()) * 10u);
  // Only the Auto mode (index 0) goes on to pick a file; Manual keeps the opened file and Memo1's
  // lines.
  if (RadioGroup1->ItemIndex() != 0) return;
  const int count = FileListBox1->Items().Count();
  // Form2 is already shown and its line timer enabled when this throws, so the error comes with
  // the window up.
  if (count == 0) {
    throw Error(
        Format(Tr("TForm1", "The reading folder \"%1\" holds no text to read"), {ReadingFolder()}));
  }
  // Draws the index of one of the `count` listed files; each Auto run may read a different text.
  const int i = Application->Random().Draw(count);
  // In Auto mode each tick of Form2 loads Memo1 from this caption, so it must be the full path.
  Form2->SetCaption(store::JoinPath(ReadingFolder(), FileListBox1->Items().Item(i)));
}

void TForm1::BitBtn5Click(TObject*) {
  Close();
}

void TForm1::FontDialog1Apply(TObject*) {
  // Applying the dialog restyles the sample at once; FormClose saves that font.
  Label2->SetFont(FontDialog1->Font());
}

void TForm1::OpenDialog1CanClose(TObject*, bool&) {
  // CanClose is left as it comes, so the dialog closes as usual once the file is loaded.
  Memo1->Lines().LoadFromFile(OpenDialog1->FileName());
}

void TForm1::RadioGroup1Click(TObject*) {
  // The browse button only matters in Manual mode (index 1), since Auto draws its file from the
  // list.
  BitBtn1->SetVisible(RadioGroup1->ItemIndex() == 1);
}

}  // namespace velmora
