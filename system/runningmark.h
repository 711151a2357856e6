#pragma once

// Marks, for the installer and the uninstaller, that the program runs from its folder,
// so that neither replaces or removes it meanwhile. On Windows, a mutex held until the
// process ends, named "Global\TALVE " and the folder in capitals with / for \ (a name
// in the namespace of every session, so that another user's copy counts too); a second
// copy of the program opens as the first. Linux has no installer to tell.
void markRunning();
