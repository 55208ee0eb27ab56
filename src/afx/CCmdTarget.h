// The base of every object that receives commands: a message map and command routing.
#pragma once

#include "afx/CObject.h"
#include "afx/afxmsg.h"

// Filled by OnCmdMsg when it is asked only whether a command has a handler.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;

    // Looks for nID with notification nCode (CN_COMMAND, CN_UPDATE_COMMAND_UI, ...) in this object's
    // map and its base maps and calls the first handler found. With pHandlerInfo it only answers
    // whether there is a handler. Derived classes extend it to route on to other targets.
    // TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The application's wait cursor; nested calls are counted.
    void BeginWaitCursor();
    void EndWaitCursor();

    // The first entry of the map chain for this message, code and id; null when there is none.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                                    UINT nID);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
