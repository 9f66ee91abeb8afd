// What a program the workstation starts inherits of it: its standard channels, nothing more. The
// workstation's descriptors (its connections to the server, the libraries' socket pairs, its files
// and bases) are its own, whether or not whoever opened them asked for close-on-exec.
#pragma once

class QProcess;

namespace heritage {

// Makes `processus`, once started, receive no descriptor of the workstation but its standard
// input, output and error: every other is closed at the program's start. Set before `start`.
void rien_que_ses_canaux(QProcess& processus);

// The same, and `processus` starts in a session of its own, without a controlling terminal: the
// terminal the workstation was started from never reaches it. Set before `start`.
void a_part(QProcess& processus);

}  // namespace heritage
