; The setup program's own rules, included in the script that CPack writes
; for makensis (CMakeLists.txt, CPACK_NSIS_DEFINES), which defines ENTRY (the
; Add/Remove Programs entry's key), UNINSTALLER (the uninstaller's file name)
; and PACKAGE (the program's name), and calls un.NoteMadeFolder from its
; uninstall section, before it deletes the entry.
;
; A user's file is never overwritten or deleted: the program goes into the
; folder asked for only when that folder is new, empty, or the one the copy
; already installed is in; into any other folder setup refuses to install
; (status 2). A copy already installed in another folder is uninstalled
; first, so that one entry names the one copy there is. The folders that
; setup makes for the program's folder, its parents too, are noted in the
; entry, and the uninstaller removes each again once it is empty.

Var installed ; the folder of the copy already installed, or ""
Var made ; the outermost folder that setup made for $INSTDIR, or ""

; ParentFolder (installer and uninstaller): the folder of the path on the
; stack, without its last part; "" for a path of one part (C:).
!macro PARENT_FOLDER un
Function ${un}ParentFolder
    Exch $0
    Push $1
    Push $2
    StrLen $1 $0
    loop:
        IntOp $1 $1 - 1
        IntCmp $1 0 top top
        StrCpy $2 $0 1 $1
        StrCmp $2 "\" 0 loop
    StrCpy $0 $0 $1
    Goto end
    top:
        StrCpy $0 ""
    end:
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend
!insertmacro PARENT_FOLDER ""
!insertmacro PARENT_FOLDER "un."

; refuse MESSAGE: stops the setup program before it has changed anything,
; with status 2 (where it runs silently, the status alone tells).
!macro REFUSE message
    MessageBox MB_OK|MB_ICONSTOP "${message}" /SD IDOK
    SetErrorLevel 2
    Quit
!macroend

; Runs before the section that installs the files, and so before anything is
; written.
Section "-A folder of its own"
    ; The copy already installed: its folder, from its uninstall command,
    ; "FOLDER\Uninstall.exe" in quotes.
    StrCpy $installed ""
    ReadRegStr $0 SHCTX "${ENTRY}" "UninstallString"
    StrCpy $1 $0 1
    StrCmp $1 '"' 0 +3
    StrCpy $0 $0 "" 1
    StrCpy $0 $0 -1
    StrLen $1 "\${UNINSTALLER}.exe"
    StrCpy $2 $0 "" -$1
    StrCmp $2 "\${UNINSTALLER}.exe" 0 +2
    StrCpy $installed $0 -$1

    ; The folder asked for holds nothing, or is the installed copy's.
    StrCmp $installed $INSTDIR checked
    IfFileExists "$INSTDIR\*.*" folder
    IfFileExists "$INSTDIR" 0 checked
    !insertmacro REFUSE "$INSTDIR is a file, not a folder: choose a new or empty folder for ${PACKAGE}."
    folder:
    FindFirst $0 $1 "$INSTDIR\*.*"
    entries:
        StrCmp $1 "" none
        StrCmp $1 "." next
        StrCmp $1 ".." next
        FindClose $0
        !insertmacro REFUSE "$INSTDIR holds files that are not ${PACKAGE}'s, which setup would overwrite: choose a new or empty folder for ${PACKAGE}."
        next:
        FindNext $0 $1
        Goto entries
    none:
    FindClose $0
    checked:

    ; The copy already installed, wherever it is, uninstalled by its own
    ; uninstaller, from a copy of it: run in place it could not delete itself.
    StrCmp $installed "" uninstalled
    IfFileExists "$installed\${UNINSTALLER}.exe" 0 uninstalled
    InitPluginsDir
    ClearErrors
    CopyFiles /SILENT "$installed\${UNINSTALLER}.exe" "$PLUGINSDIR\previous.exe"
    IfErrors previous_failed
    ExecWait '"$PLUGINSDIR\previous.exe" /S _?=$installed' $0
    IfErrors previous_failed
    Delete "$PLUGINSDIR\previous.exe"
    StrCmp $0 0 0 previous_failed
    IfFileExists "$installed\${UNINSTALLER}.exe" previous_failed uninstalled
    previous_failed:
    !insertmacro REFUSE "The copy of ${PACKAGE} installed in $installed could not be uninstalled: uninstall it, then run setup again."
    uninstalled:

    ; The folders that SetOutPath will make: $INSTDIR and those of its parents
    ; that are not there.
    StrCpy $made ""
    StrCpy $0 $INSTDIR
    missing:
        StrCmp $0 "" found
        IfFileExists "$0\*.*" found
        StrCpy $made $0
        Push $0
        Call ParentFolder
        Pop $0
        Goto missing
    found:
    StrCmp $made "" +2
    WriteRegStr SHCTX "${ENTRY}" "MadeFolder" $made
SectionEnd

; un.NoteMadeFolder: keeps the outermost folder that setup made, from the
; entry, for un.onUninstSuccess; only one that holds the program's folder.
Function un.NoteMadeFolder
    ReadRegStr $made SHCTX "${ENTRY}" "MadeFolder"
    StrLen $0 "$made\"
    StrCpy $1 "$INSTDIR\" $0
    StrCmp $1 "$made\" +2
    StrCpy $made ""
FunctionEnd

; Once the files and the program's folder are gone: the folders setup made
; for it, inner first, each only while it is empty.
Function un.onUninstSuccess
    StrCmp $made "" done
    StrCpy $0 $INSTDIR
    up:
        IfFileExists "$0\*.*" done
        StrCmp $0 $made done
        Push $0
        Call un.ParentFolder
        Pop $0
        StrCmp $0 "" done
        RMDir $0
        Goto up
    done:
FunctionEnd
