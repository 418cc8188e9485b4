; installer.nsi — the Windows installer of Kiv Tesmarok (NSIS 3, made by Windows.cmake).
; It installs for the current user (the default, and what /S does) or for all users
; (/AllUsers, or the choice on its first page), puts a Start menu entry with the game's
; icon, lists its uninstaller in Windows' "Apps" and opens .ktreplay files in the game's
; viewer. The uninstaller takes all of that away again; the player's own data (scores,
; preferences, recordings in %APPDATA%\Kiv Tesmarok) stay, as a new install finds them.
; makensis gets KT_VERSION, KT_STAGE (the folder of the files), KT_ICO and KT_OUTPUT.
; A 64-bit installer for a 64-bit program (it runs where the game runs, and where Wine
; has no 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
; No file dates in the installer: the same bytes from every build.
SetDateSave off
ManifestDPIAware true

!define NAME "Kiv Tesmarok"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KivTesmarok"
!define REPLAY_CLASS "KivTesmarok.Replay"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!include MultiUser.nsh
!include MUI2.nsh

Name "${NAME}"
OutFile "${KT_OUTPUT}"
BrandingText "${NAME} ${KT_VERSION}"
!define MUI_ICON "${KT_ICO}"
!define MUI_UNICON "${KT_ICO}"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_LICENSE "${KT_STAGE}\licences\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kiv-tesmarok.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${KT_VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${NAME} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${KT_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${KT_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "The Kiv Tesmarok developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "MIT licence"

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "${KT_STAGE}\kiv-tesmarok.exe"
    File "${KT_STAGE}\SDL2.dll"
    File "${KT_STAGE}\README.txt"
    SetOutPath "$INSTDIR\licences"
    File "${KT_STAGE}\licences\*.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\kiv-tesmarok.exe" "" "$INSTDIR\kiv-tesmarok.exe" 0

    ; "Apps": the uninstaller, in the scope of the install (SHCTX: HKCU or HKLM).
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${KT_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kiv-tesmarok.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Kiv Tesmarok developers"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" 4096

    ; .ktreplay files open in the game's viewer (--replay FILE).
    WriteRegStr SHCTX "Software\Classes\.ktreplay" "" "${REPLAY_CLASS}"
    WriteRegStr SHCTX "Software\Classes\${REPLAY_CLASS}" "" "${NAME} recording"
    WriteRegStr SHCTX "Software\Classes\${REPLAY_CLASS}\DefaultIcon" "" "$INSTDIR\kiv-tesmarok.exe,0"
    WriteRegStr SHCTX "Software\Classes\${REPLAY_CLASS}\shell\open\command" "" '"$INSTDIR\kiv-tesmarok.exe" --replay "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$INSTDIR\kiv-tesmarok.exe"
    Delete "$INSTDIR\SDL2.dll"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\licences\*.txt"
    RMDir "$INSTDIR\licences"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "Software\Classes\${REPLAY_CLASS}"
    ReadRegStr $0 SHCTX "Software\Classes\.ktreplay" ""
    StrCmp $0 "${REPLAY_CLASS}" 0 +2
    DeleteRegKey SHCTX "Software\Classes\.ktreplay"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
