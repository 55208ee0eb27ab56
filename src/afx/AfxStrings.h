// String resources as the framework reads them: the program's string table first, then the framework's
// own strings for the standard ids a program need not define.
#pragma once

#include "afx/CString.h"

// Messages the framework shows; %1 and %2 are replaced by AfxFormatString2.
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF101
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF102
#define AFX_IDP_ASK_TO_SAVE 0xF103
#define AFX_IDP_FAILED_TO_CREATE_DOC 0xF104
#define AFX_IDP_FAILED_TO_READ_DOC 0xF110

// TRUE with the text of string nID; FALSE (and rString empty) when neither the program nor the framework
// has it.
BOOL AfxLoadString(UINT nID, CString& rString);

// The string nID with "%1" replaced by lpsz1 (and "%2" by lpsz2).
void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

// The part of a command string before its '\n' (the status-bar prompt) or after it (the tooltip).
CString AfxPromptPart(const CString& strCommand);
CString AfxTooltipPart(const CString& strCommand);
