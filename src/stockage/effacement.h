// The account's local copy emptied beside the window: at sign-out (or a change of school), a
// large school's rows take seconds to delete, and the window shows « Connexion » meanwhile. The
// emptying is announced when the thread is made, so that an opening of the same account's mirror
// (a sign-in again at once) waits for its end rather than read rows being deleted or write rows
// it would then delete.
#pragma once

#include "stockage/journal.h"

#include <QString>
#include <QStringList>

namespace effacement {

class Effacement : public journal::FilSurveille {
    Q_OBJECT
public:
    // Announces the emptying of `compte`'s rows in the mirror of `dossier`; `start()` runs it,
    // then deletes the folders `dossiers` (the account's documents and images, already moved
    // out of their place).
    Effacement(const QString& dossier, const QString& compte, QStringList dossiers = {}, QObject* parent = nullptr);
    // A thread destroyed unstarted ends its announcement.
    ~Effacement() override;

    const QString dossier;
    const QString compte;
    const QStringList dossiers;

protected:
    void executer() override;

private:
    bool fini_ = false;
};

}  // namespace effacement
