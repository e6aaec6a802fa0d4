#pragma once
// The main window: tool bar, URL list, result list, status panels, menus and dialogs.
// Its handlers are defined beside the subsystem they belong to: the scan and the result
// commands in results/, the check and the session handlers in check/.
#include <QMainWindow>
#include <memory>
#include <string>

#include "platform/ui/FileDialog.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ProgressButton.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TImage;
class TListBox;
class TMemo;
class TPanel;
class TSockets;
class TSpeedButton;
class TCanvas;

class TFhtmlscanner : public QMainWindow {
    Q_OBJECT
  public:
    TFhtmlscanner();
    ~TFhtmlscanner() override;

    // The form's font: "System", height -13. Its height places the result lines' text.
    TFont Font;

    // Controls, in creation order.
    TImage* Ptick;
    TImage* pCross;
    QLabel* Label1;
    TSockets* Sockets1;
    TListBox* FileBox;
    TPanel* StatusBar;
    TPanel* Clue;
    TPanel* Clue2;
    TPanel* SpeedPanel;
    TSpeedButton* OpenBtn;
    TSpeedButton* SaveBtn;
    TSpeedButton* ExitBtn;
    TSpeedButton* findbutt;
    TSpeedButton* SpeedTrue;
    TSpeedButton* SpeedFalse;
    QLineEdit* SearchText;
    TListBox* ListBox1;
    TProgressButton* Stop;
    TMemo* bMemo;

    // Menus.
    QMenu* FileMenu;
    QAction* OpenItem;
    QAction* SaveItem;
    QAction* ExitItem;
    QMenu* ResultMenu;
    QAction* SaveTrue1;
    QAction* SaveFalse1;
    QAction* SaveSelected1;
    QAction* DownloadFile2;
    QAction* CallBrowser1;
    QAction* Copy1;
    QMenu* Options1;
    QAction* SetBrowser1;
    QAction* ShowClues1;
    QMenu* Help1;
    QAction* HelpContents1;
    QAction* About1;
    QMenu* PopResult;
    QAction* LaunchBrowser1;
    QAction* Downloadfile1;
    QAction* Copy2;

    TFileDialog OpenDialog;
    TFileDialog SaveDialog;

    // Handlers, each taking the sender of the event.
    void ShowHint(QObject* Sender);
    void ExitItemClick(QObject* Sender);
    void OpenItemClick(QObject* Sender);
    void SaveItemClick(QObject* Sender);
    void About1Click(QObject* Sender);
    void ListBox1DrawItem(TListBox* Control, int Index, const QRect& Rect, unsigned State,
                          TCanvas& Canvas);
    void findbuttClick(QObject* Sender);
    void SearchTextChange(QObject* Sender);
    void SaveTrue1Click(QObject* Sender);
    void SaveFalse1Click(QObject* Sender);
    void SaveFromListBox(QObject* Sender);
    void SaveSelected1Click(QObject* Sender);
    void StopClick(QObject* Sender);
    void LaunchBrowser1Click(QObject* Sender);
    void Downloadfile1Click(QObject* Sender);
    void LookBusy(QObject* Sender);
    void LookBusyFinished(QObject* Sender);
    void FormCreate(QObject* Sender);
    void HelpContents1Click(QObject* Sender);
    void ResultMenuClick(QObject* Sender);
    void Sockets1SessionConnected(QObject* Sender, std::uint16_t Socket);
    void Sockets1DataAvailable(QObject* Sender, std::uint16_t Socket);
    void Sockets1ErrorOccurred(QObject* Sender, int Error, const std::string& Msg);
    void Sockets1SessionClosed(QObject* Sender, std::uint16_t Socket);
    void Sockets1SessionAvailable(QObject* Sender, std::uint16_t Socket);
    void ShowClues1Click(QObject* Sender);
    void Copy1Click(QObject* Sender);

    // Where the scan has got to: the line being checked (from 1) of the list's lines; 0 of 0
    // when no scan runs.
    void SetScanProgress(int line, int lines);
    // How far the scan or the download has come ("Scanning line 12 of 30"), or what a Save
    // waits for, empty when nothing runs: the Stop button's description for assistive
    // technology, read when asked.
    QString WorkProgress() const;

    // A Save waits for the disk (Looks.cpp): the wait cursor over the window, "busy" for
    // assistive technology, and the clues say what it waits for, the file, or first what a
    // stopped download left to the disk (`queued`). Begin and end nest.
    void LookSavingBegins();
    void LookSaving(const std::string& fileName, bool queued);
    void LookSavingEnds();

    // Lays the aligned controls out for the client area's size.
    void AlignControls();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createPictures();
    void createLabelAndLists();
    void createSocket();
    void createStatusPanels();
    void createToolBar();
    void createStopAndMemo();
    void createMenus();
    void createResultPopup();
    void setTabOrders();
    void connectHandlers();
    void addStandardShortcuts();
    void describeForAssistiveTechnology();
    void placeOnScreen();
    // The URL list takes no focus while the result list lies over it.
    void followUrlListCover();
    // Until a URL list is opened no control takes the keys; the client area takes them and
    // tells a screen reader how to begin. It gives them up once the search box shows.
    void offerStartPlace();
    void leaveStartPlace();
    // When work ends, the focus goes to a result line in view, which a screen reader reads.
    int ResultLineToFocus() const;

    // The hint line: drawn over the clue panels while it holds a hint, so that it can be
    // read whole; the clues show again when it empties or when a clue is written.
    TPanel* hintLine_ = nullptr;
    Qt::FocusPolicy fileBoxFocus_ = Qt::StrongFocus;
    int scanLine_ = 0;
    int scanLines_ = 0;
    int savesWaiting_ = 0;  // Saves that wait for the disk, one inside another's wait
    QString saveProgress_;  // what the innermost of them waits for, in words

    QWidget* client_;
};

extern TFhtmlscanner* Fhtmlscanner;

// Plain routines of the main window's unit; they reach the window through Fhtmlscanner.
bool CheckUrl(const std::string& line);
void AskContinueReporting();
void ResetAfterKeep();
