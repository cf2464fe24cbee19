// The open and save picture dialogs: a preview of the selected picture, the folder and name
// they start with, and the JPEG options of the save dialog, remembered in the settings file.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include "app/dialogs/PictureFileDialogs.h"
#include "app/dialogs/SavedPictureSettings.h"
#include "app/preview/ImageFrame.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ImageView.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "render/Downscale.h"
#include "settings/SettingsFile.h"

namespace {

// Vertical stripes two pixels wide: columns 0 and 1 are blue, 2 and 3 white, 4 and 5 blue again.
// Such sharp colour edges are where 4:2:0 and 4:4:4 sampling give different JPEG bytes.
Surface Stripes(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.ScanLine(y)[x] = x % 4 < 2 ? 0x0000FF : 0xFFFFFF;
  }
  return picture;
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so a save that wrote
// nothing shows up as a failed comparison with the expected encoding.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are copied, so the result stays valid when the vector is a temporary, as it is when an
// encoder's return value is passed straight in.
QByteArray Bytes(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Opens photo through the window's open dialog and registers the panel's entry on it; the
// picture the preview shows then.
const Surface& OpenAndRegister(AppWindows& app, TestDialogs& dialogs, const QString& photo) {
  // The answer has to be in place before the command runs, because the window asks for the file
  // name while Trigger is still under way.
  dialogs.OpenAnswers = {photo};
  Trigger(*app.Main, "tbOpenImage");
  Click(*app.Main, "btRegist");
  // This is a reference into the preview window's view, not a copy, so callers use it only inside
  // the block where app lives.
  return app.Preview->Frame->PictureView->Bitmap();
}

}  // namespace

// The tests work in two ways. Some open the real Qt dialog through QtUserDialogs and act on it
// from a callback; others run the whole program with TestDialogs, which gives scripted answers and
// records the requests made. Qt Test runs each private slot as a test, and a slot with the suffix
// _data supplies the rows for the slot of the same name.
class PictureDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void theOpenDialogStartsAtTheLastPictureAndPreviewsTheSelection() {
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("写真.jpg"));
    SaveJpegFile(Stripes(640, 480), photo);
    QString directory;
    QString previewed;
    bool hasPixmap = false;
    // The callback is registered first because OpenPicture does not return until the dialog is
    // closed. It copies what it sees into locals, which are checked after the dialog is gone.
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      directory = dialog->directory().absolutePath();
      auto* preview = dialog->findChild<PicturePreview*>();
      if (preview != nullptr) {
        // Emitting the signal stands in for a user selecting the file. The preview has to react
        // within the emit, since its state is read on the next line.
        emit dialog->currentChanged(photo);
        previewed = preview->ShownFile();
        hasPixmap = !preview->pixmap().isNull();
      }
      // Rejecting ends the modal dialog, and OpenPicture then returns no file name, as the check
      // below expects.
      dialog->reject();
    });
    QVERIFY(!QtUserDialogs().OpenPicture(photo));
    QCOMPARE(directory, QDir(folder.path()).absolutePath());
    QCOMPARE(previewed, photo);
    QVERIFY(hasPixmap);
  }

  void thePreviewShowsPicturesOnly() {
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the buffered text to disk, so the preview meets a file with real content
    // that is not a picture.
    file.close();
    const QString photo = folder.filePath(QStringLiteral("wide.jpg"));
    SaveJpegFile(Stripes(1920, 400), photo);

    PicturePreview preview;
    preview.ShowFile(photo);
    QCOMPARE(preview.ShownFile(), photo);
    // Scaled to the box, the aspect kept.
    const QSize shown = preview.pixmap().deviceIndependentSize().toSize();
    QVERIFY(shown.width() <= PicturePreview::kWidth &&
            shown.width() >= PicturePreview::kWidth - 10);
    // The picture is 1920 x 400, so a shown width of 480 would call for a height of 100. Two
    // pixels either way are allowed for rounding.
    QVERIFY(qAbs(shown.height() - shown.width() * 400 / 1920) <= 2);
    // The preview still holds the photo when the text file comes, so that first turn proves that
    // an unreadable file clears the old picture and name. A folder and a missing file must leave
    // it just as empty.
    for (const QString& other :
         {text, folder.path(), folder.filePath(QStringLiteral("gone.jpg"))}) {
      preview.ShowFile(other);
      QVERIFY(preview.ShownFile().isEmpty());
      QVERIFY(preview.pixmap().isNull());
    }
  }

  void theSaveDialogStartsWithTheSuggestedNameAndTheJpegOptions() {
    QTemporaryDir folder;
    const QString suggested = folder.filePath(QStringLiteral("banner_文字入れ.jpg"));
    IUserDialogs::SaveRequest request{suggested, {85, JpegOptions::Sampling::Yuv444}, {}, {}};
    QString directory;
    int quality = 0;
    QString sampling;
    // The starting text tells a missing label from an empty one: if no label is found, it stays
    // and the last comparison fails.
    QString size = QStringLiteral("no label");
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      directory = dialog->directory().absolutePath();
      // Without a picture to encode, no size is shown.
      if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("EstimatedSize"))) {
        size = label->text();
      }
      auto* qualityBox = dialog->findChild<QSpinBox*>(QStringLiteral("JpegQuality"));
      auto* samplingBox = dialog->findChild<QComboBox*>(QStringLiteral("JpegSampling"));
      if (qualityBox != nullptr && samplingBox != nullptr) {
        quality = qualityBox->value();
        sampling = samplingBox->currentText();
        // The boxes are changed only after their starting values were read. The choice must then
        // carry 60 and 4:2:0, the entry at index 0, and not the 85 and 4:4:4 of the request.
        qualityBox->setValue(60);
        samplingBox->setCurrentIndex(0);
      }
      // QFileDialog makes accept() protected while QDialog has it public, hence the cast. The call
      // is virtual, so the file dialog's own accept() still runs.
      static_cast<QDialog*>(dialog)->accept();
    });
    const auto choice = QtUserDialogs().SavePicture(request);
    QCOMPARE(directory, QDir(folder.path()).absolutePath());
    QCOMPARE(quality, 85);
    QVERIFY(sampling.startsWith(QStringLiteral("4:4:4")));
    QVERIFY(choice.has_value());
    QCOMPARE(choice->FileName, suggested);
    QCOMPARE(choice->Jpeg, (JpegOptions{60, JpegOptions::Sampling::Yuv420}));
    QCOMPARE(size, QString());
  }

  void suggestedNames_data() {
    QTest::addColumn<QString>("lastSaved");
    QTest::addColumn<QString>("lastOpened");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("nothing yet") << ""
                                 << ""
                                 << "";
    // With nothing saved yet, the opened picture gives the folder and base name; the suffix is
    // added and .png becomes .jpg.
    QTest::newRow("opened") << ""
                            << "/pics/banner.png"
                            << "/pics/banner_文字入れ.jpg";
    // A name saved before wins over the opened picture and comes back unchanged, its .bmp
    // extension included.
    QTest::newRow("saved") << "/out/top.bmp"
                           << "/pics/banner.png"
                           << "/out/top.bmp";
  }
  void suggestedNames() {
    QFETCH(QString, lastSaved);
    QFETCH(QString, lastOpened);
    QFETCH(QString, suggested);
    QCOMPARE(SuggestedSaveName(lastSaved, lastOpened), suggested);
  }

  // Through the program: the save dialog suggests a name from the opened picture, writes the
  // JPEG with the chosen options, and the options come back in the next run.
  void theJpegOptionsAreUsedAndRemembered() {
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath(QStringLiteral("hakubeta.ini"));
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    SaveJpegFile(Stripes(120, 40), photo);
    const QString defaultsOut = folder.filePath(QStringLiteral("classic.jpg"));
    const QString fullOut = folder.filePath(QStringLiteral("crisp.jpg"));
    const JpegOptions full{80, JpegOptions::Sampling::Yuv444};
    {
      TestDialogs dialogs;
      AppWindows app(settingsPath);
      const Surface& shown = OpenAndRegister(app, dialogs, photo);

      // Filter index 1 with empty options means a JPEG saved with the default quality and
      // sampling.
      dialogs.SaveAnswers = {IUserDialogs::SaveChoice{defaultsOut, 1, {}, {}}};
      Trigger(*app.Main, "tbSaveImage");
      QCOMPARE(dialogs.SaveRequestsMade.at(0).SuggestedName,
               folder.filePath(QStringLiteral("photo_文字入れ.jpg")));
      QCOMPARE(dialogs.SaveRequestsMade.at(0).Jpeg, JpegOptions{});
      // The defaults give the classic bytes.
      QCOMPARE(ReadAll(defaultsOut), Bytes(EncodeJpeg(shown)));

      dialogs.SaveAnswers = {IUserDialogs::SaveChoice{fullOut, 1, full, {}}};
      Trigger(*app.Main, "tbSaveImage");
      // After the first save the suggestion is that file itself, no longer a name made from the
      // opened photo.
      QCOMPARE(dialogs.SaveRequestsMade.at(1).SuggestedName, defaultsOut);
      QCOMPARE(ReadAll(fullOut), Bytes(EncodeJpeg(shown, full)));
      QVERIFY(ReadAll(fullOut) != ReadAll(defaultsOut));

      // The open dialog starts at the picture saved last.
      dialogs.OpenAnswers = {std::nullopt};
      Trigger(*app.Main, "tbOpenImage");
      QCOMPARE(dialogs.OpenRequests.back(), fullOut);
      QVERIFY(dialogs.Errors.isEmpty());
      QVERIFY(app.Main->close());
    }
    // The first run's window is closed and destroyed by now, so these values come from the file on
    // disk and not from the program's memory.
    SettingsFile stored(settingsPath.toStdString());
    QVERIFY(stored.Load());
    QCOMPARE(stored.ReadValue("Jpeg.Quality"), std::string("80"));
    QCOMPARE(stored.ReadValue("Jpeg.Sampling"), std::string("4:4:4"));

    TestDialogs dialogs;
    AppWindows again(settingsPath);
    // An empty answer cancels the save, but the request is still recorded, and the request is what
    // shows the options the dialog would start with.
    dialogs.SaveAnswers = {std::nullopt};
    Trigger(*again.Main, "tbSaveImage");
    QCOMPARE(dialogs.SaveRequestsMade.at(0).Jpeg, full);
    // The options outlast the run, the file names do not: with nothing opened or saved in this
    // run, there is no name to suggest.
    QVERIFY(dialogs.SaveRequestsMade.at(0).SuggestedName.isEmpty());
  }

  void badStoredOptionsGiveTheDefaults() {
    QTemporaryDir folder;
    SettingsFile settings(folder.filePath(QStringLiteral("x.ini")).toStdString());
    settings.WriteValue("Jpeg.Quality", "0");
    settings.WriteValue("Jpeg.Sampling", "4:1:1");
    QCOMPARE(StoredJpegOptions(settings), JpegOptions{});
    settings.WriteValue("Jpeg.Quality", "101");
    QCOMPARE(StoredJpegOptions(settings), JpegOptions{});
    // 1 is the lowest quality accepted. The sampling still holds the bad 4:1:1, so this also shows
    // that one bad value does not discard the other; only the quality is compared.
    settings.WriteValue("Jpeg.Quality", "1");
    QCOMPARE(StoredJpegOptions(settings).Quality, 1);
    // Each turn puts the same bad text in both qualities and both switches. 0 and 101 lie just
    // outside the quality range 1 to 100, and x is no number.
    for (const char* bad : {"0", "101", "x"}) {
      settings.WriteValue("Webp.Quality", bad);
      settings.WriteValue("Avif.Quality", bad);
      settings.WriteValue("Save.EmbedSrgb", bad);
      settings.WriteValue("Save.OneX", bad);
      QCOMPARE(StoredWebSaveOptions(settings), WebSaveOptions{});
    }
    // 100 and 1 are the two ends of the accepted range. The switches still hold the x of the last
    // turn, which reads as false.
    settings.WriteValue("Webp.Quality", "100");
    settings.WriteValue("Avif.Quality", "1");
    QCOMPARE(StoredWebSaveOptions(settings), (WebSaveOptions{100, 1, false, false}));
  }

  // A picture the chosen format cannot hold: the dialog says so instead of a size.
  void theSaveDialogSaysWhenTheFormatCannotHoldThePicture() {
    QTemporaryDir folder;
    IUserDialogs::SaveRequest request;
    request.SuggestedName = folder.filePath(QStringLiteral("wide.webp"));
    // One pixel wider than the 16,383 that WebP allows on a side; a height of 1 keeps the picture
    // small.
    request.Picture = std::make_shared<const Surface>(16384, 1);
    QString shown;
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      if (auto* size = dialog->findChild<QLabel*>(QStringLiteral("EstimatedSize"))) {
        // The size is worked out in the background. qWaitFor keeps the event loop running, so the
        // result can reach the label, and gives up after 30 seconds.
        QVERIFY(QTest::qWaitFor([&] { return !size->text().contains(QStringLiteral("計算中")); },
                                30000));
        shown = size->text();
      }
      dialog->reject();
    });
    QVERIFY(!QtUserDialogs().SavePicture(request));
    QVERIFY2(shown.startsWith(QStringLiteral("保存できません: ")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("16,383")), qPrintable(shown));
  }

  // The size shown is that of the picture saved as the typed name's format with the options
  // of the moment, worked out in the background; the options come back in the choice.
  void theSaveDialogShowsTheSizeEachChoiceGives() {
    QTemporaryDir folder;
    const auto picture = std::make_shared<const Surface>(Stripes(300, 100));
    IUserDialogs::SaveRequest request;
    request.SuggestedName = folder.filePath(QStringLiteral("banner.jpg"));
    request.Web = WebSaveOptions{80, 60, false, false};
    request.Picture = picture;
    // The expected text is made by encoding the same picture here, so the test depends on no fixed
    // file sizes, which could change with the codec.
    const auto sizeText = [&](PictureFormat format, const SaveChoices& choices, const char* name) {
      return QStringLiteral("推定サイズ: %1（%2）")
          .arg(FileSizeText(EncodePicture(*picture, format, choices).size()),
               QString::fromLatin1(name));
    };
    SaveChoices webp;
    webp.Quality = 80;
    SaveChoices webpLower = webp;
    webpLower.Quality = 30;
    SaveChoices avif;
    avif.Quality = 60;
    avif.EmbedSrgb = true;
    QStringList shown;
    // The order must match the settle() calls below, one entry for each: the starting JPEG, WebP
    // at 80, WebP at 30, AVIF with the profile, and BMP chosen by the filter.
    QStringList expected = {
        sizeText(PictureFormat::Jpeg, SaveChoices::FromJpeg({}), "JPEG"),
        sizeText(PictureFormat::Webp, webp, "WebP"),
        sizeText(PictureFormat::Webp, webpLower, "WebP"),
        sizeText(PictureFormat::Avif, avif, "AVIF"),
        sizeText(PictureFormat::Bmp, {}, "BMP"),
    };
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      auto* size = dialog->findChild<QLabel*>(QStringLiteral("EstimatedSize"));
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* webpQuality = dialog->findChild<QSpinBox*>(QStringLiteral("WebpQuality"));
      auto* embed = dialog->findChild<QCheckBox*>(QStringLiteral("EmbedSrgb"));
      auto* oneX = dialog->findChild<QCheckBox*>(QStringLiteral("AlsoOneX"));
      if (size && name && webpQuality && embed && oneX) {
        // Waits for the estimate and notes it. This relies on the label saying 計算中 as soon as
        // something is changed; otherwise the previous size would be taken for the new one.
        const auto settle = [&] {
          QVERIFY(QTest::qWaitFor([&] { return !size->text().contains(QStringLiteral("計算中")); },
                                  30000));
          shown << size->text();
        };
        settle();
        name->setText(QStringLiteral("banner.webp"));
        settle();
        webpQuality->setValue(30);
        settle();
        // The profile box is ticked and the name changed before a single settle(), so the WebP
        // size with a profile, which may or may not show in between, is not recorded. The
        // upper-case extension must count as AVIF too.
        embed->setChecked(true);
        name->setText(QStringLiteral("banner.AVIF"));
        settle();
        // No extension: the filter says.
        name->setText(QStringLiteral("banner"));
        // The filter at index 1 is the second one, BMP. Selecting it from code does not emit
        // filterSelected as a user's pick does, so the signal is emitted by hand.
        dialog->selectNameFilter(dialog->nameFilters().value(1));
        emit dialog->filterSelected(dialog->nameFilters().value(1));
        settle();
        // Set after the last settle(), since the 1x copy is checked only through the returned
        // choice.
        oneX->setChecked(true);
        name->setText(QStringLiteral("banner.webp"));
      }
      static_cast<QDialog*>(dialog)->accept();
    });
    const auto choice = QtUserDialogs().SavePicture(request);
    QCOMPARE(shown, expected);
    QVERIFY(choice.has_value());
    // 30 and the two ticks come from the boxes changed above; 60 is the AVIF quality of the
    // request, which nobody touched.
    QCOMPARE(choice->Web, (WebSaveOptions{30, 60, true, true}));
    // There is one profile box for the formats, and its state goes into the JPEG options as well.
    QVERIFY(choice->Jpeg.EmbedSrgb);
  }

  // The file type shown follows the extension typed, and the name stays as typed; a name
  // without an extension leaves the type as it was.
  void theFileTypeFollowsTheTypedExtension() {
    QTemporaryDir folder;
    IUserDialogs::SaveRequest request;
    request.SuggestedName = folder.filePath(QStringLiteral("banner.jpg"));
    // The rows run in order in one dialog, so each starts from the type the row before left. That
    // is why "banner" expects 1 after the .jpeg row, and "banner.txt", an extension that is not
    // offered, expects 3 after the .png row.
    const struct {
      const char* typed;
      int filter;  // SavePictureFilters' index
    } rows[] = {{"banner.png", 3}, {"banner.webp", 4}, {"banner.AVIF", 5},
                {"banner.bmp", 2}, {"banner.jpeg", 1}, {"banner", 1},
                {"banner.png", 3}, {"banner.txt", 3},  {"banner.JPG", 1}};
    QStringList failures;
    QString startFilter;
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      startFilter = dialog->selectedNameFilter();
      if (name != nullptr) {
        for (const auto& row : rows) {
          const QString typed = QString::fromUtf8(row.typed);
          // Selecting the old name makes the first key replace it. Real key presses are sent one
          // by one, so the dialog also sees half-typed names such as "banner.w" on the way.
          name->setFocus();
          name->selectAll();
          QTest::keyClicks(name, typed);
          // The table counts filters from 1, the list from 0: filter 3 is the list's entry 2.
          const QString wanted = SavePictureFilters().value(row.filter - 1);
          // Both must hold: the right type is selected, and changing the type has not rewritten
          // the name. Mismatches are gathered, so every row gets its turn and one message lists
          // them all.
          if (dialog->selectedNameFilter() != wanted || name->text() != typed) {
            failures << typed + QStringLiteral(": ") + dialog->selectedNameFilter() +
                            QStringLiteral(" / ") + name->text();
          }
        }
      }
      dialog->reject();
    });
    QVERIFY(!QtUserDialogs().SavePicture(request).has_value());
    QCOMPARE(startFilter, QStringLiteral("JPEG イメージファイル (*.jpg)"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
  }

  // A name typed without an extension is saved as the chosen file type says.
  void aNameWithoutAnExtensionTakesTheFileTypes() {
    // The file's own mark of its type, and where in the file it stands.
    const struct {
      // In a WebP file the mark follows RIFF and a four-byte length, hence offset 8; in an AVIF
      // file it follows the four-byte length of the first box, hence offset 4.
      int filter;
      const char* file;
      QByteArray mark;
      int at;
    } rows[] = {{1, "banner.jpg", QByteArray("\xFF\xD8\xFF"), 0},
                {2, "banner.bmp", QByteArray("BM"), 0},
                {3, "banner.png", QByteArray("\x89PNG"), 0},
                {4, "banner.webp", QByteArray("WEBP"), 8},
                {5, "banner.avif", QByteArray("ftypavif"), 4}};
    // Each row gets its own folder, settings file and windows, so no file or remembered name from
    // an earlier row can affect it.
    for (const auto& row : rows) {
      TestDialogs dialogs;
      QTemporaryDir folder;
      AppWindows app(folder.filePath(QStringLiteral("hakubeta.ini")));
      IUserDialogs::SaveChoice choice;
      // The name has no extension; the window has to add the one belonging to FilterIndex, so
      // filter 4 must write banner.webp.
      choice.FileName = folder.filePath(QStringLiteral("banner"));
      choice.FilterIndex = row.filter;
      dialogs.SaveAnswers = {choice};
      Trigger(*app.Main, "tbSaveImage");
      const QString saved = folder.filePath(QString::fromLatin1(row.file));
      QVERIFY2(QFile::exists(saved), row.file);
      QCOMPARE(ReadAll(saved).mid(row.at, row.mark.size()), row.mark);
      QVERIFY(dialogs.Errors.isEmpty());
    }
  }

  void fileSizesAndOneXNames() {
    QCOMPARE(FileSizeText(980), QStringLiteral("980 バイト"));
    // 126362 / 1024 is 123.4004, shown with one decimal; below, 1572864 is exactly 1.5 x 1024 x
    // 1024.
    QCOMPARE(FileSizeText(126362), QStringLiteral("123.4 KB"));
    QCOMPARE(FileSizeText(1572864), QStringLiteral("1.5 MB"));
    QCOMPARE(OneXName(QStringLiteral("/p/banner.webp")), QStringLiteral("/p/banner@1x.webp"));
    // The dot belongs to the folder, not to the file name, so the mark goes at the end and not
    // after "/p".
    QCOMPARE(OneXName(QStringLiteral("/p.d/banner")), QStringLiteral("/p.d/banner@1x"));
  }

  // The estimate's unit changes at 1 KB = 1,024 bytes, and to MB where kilobytes would show as
  // 1024.0 KB.
  void fileSizesAtTheUnitsEdges_data() {
    // QTest checks the type of each value against its column, which is why the rows write
    // qint64{...} and not plain int numbers.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << qint64{0} << QStringLiteral("0 バイト");
    QTest::newRow("one byte short of 1 KB") << qint64{1023} << QStringLiteral("1023 バイト");
    QTest::newRow("1 KB") << qint64{1024} << QStringLiteral("1.0 KB");
    QTest::newRow("1 KB and a half") << qint64{1536} << QStringLiteral("1.5 KB");
    // 1048525 / 1024 is 1023.9502, which would round to 1024.0 KB, so the unit moves up to MB. One
    // byte less gives 1023.9492, which still rounds to 1023.9 KB.
    QTest::newRow("shows as 1024.0 KB") << qint64{1048525} << QStringLiteral("1.0 MB");
    QTest::newRow("one byte short of 1 MB") << qint64{1048575} << QStringLiteral("1.0 MB");
    QTest::newRow("last that shows as KB") << qint64{1048524} << QStringLiteral("1023.9 KB");
    QTest::newRow("1 MB") << qint64{1048576} << QStringLiteral("1.0 MB");
    // MB is still the unit here: 2^30 bytes are 1024 MB, and no GB appears.
    QTest::newRow("1 GB") << (qint64{1} << 30) << QStringLiteral("1024.0 MB");
  }
  void fileSizesAtTheUnitsEdges() {
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QCOMPARE(FileSizeText(bytes), shown);
  }

  // Through the program: the WebP quality, the profile and the 1x copy chosen are what is
  // written, and the next run's dialog starts with them.
  void theWebOptionsAreUsedAndRemembered() {
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath(QStringLiteral("hakubeta.ini"));
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    // The odd height gives the 1x copy something to round: half of 41 is 20.5, which becomes 21.
    SaveJpegFile(Stripes(120, 41), photo);
    const QString out = folder.filePath(QStringLiteral("banner.webp"));
    const WebSaveOptions web{55, 40, true, true};
    {
      TestDialogs dialogs;
      AppWindows app(settingsPath);
      const Surface& shown = OpenAndRegister(app, dialogs, photo);
      // The filter index says JPEG but the name ends in .webp. The bytes compared below are WebP,
      // so a typed extension wins over the filter.
      dialogs.SaveAnswers = {IUserDialogs::SaveChoice{out, 1, {}, web}};
      Trigger(*app.Main, "tbSaveImage");
      QVERIFY2(dialogs.Errors.isEmpty(), qPrintable(dialogs.Errors.join(QLatin1Char('\n'))));
      // The dialog was given the picture to estimate.
      QVERIFY(dialogs.SaveRequestsMade.at(0).Picture != nullptr);
      QCOMPARE(*dialogs.SaveRequestsMade.at(0).Picture, shown);
      QCOMPARE(dialogs.SaveRequestsMade.at(0).Web, WebSaveOptions{});
      // Only the WebP quality, 55, and the profile matter for this file; the 40 is for AVIF and is
      // checked in the next run's request.
      SaveChoices choices;
      choices.Quality = 55;
      choices.EmbedSrgb = true;
      QCOMPARE(ReadAll(out), EncodePicture(shown, PictureFormat::Webp, choices));
      // Half of 120 x 41, each side rounded half up, averaged.
      Surface half;
      QVERIFY(LoadPictureFile(folder.filePath(QStringLiteral("banner@1x.webp")), half));
      QCOMPARE(half.Width(), 60);
      QCOMPARE(half.Height(), 21);
      // The 1x copy is scaled down from the shown picture and encoded with the same quality and
      // profile as the full one, not made from the saved file.
      QCOMPARE(ReadAll(folder.filePath(QStringLiteral("banner@1x.webp"))),
               EncodePicture(Downscale(shown, 60, 21), PictureFormat::Webp, choices));
      QVERIFY(app.Main->close());
    }
    TestDialogs dialogs;
    AppWindows again(settingsPath);
    dialogs.SaveAnswers = {std::nullopt};
    Trigger(*again.Main, "tbSaveImage");
    // No picture is opened in this run, so the options can only come from the settings file the
    // first run left.
    QCOMPARE(dialogs.SaveRequestsMade.at(0).Web, web);
  }
};

HB_APP_TEST_MAIN(PictureDialogsTest)
#include "picture_dialogs_test.moc"
