// The window's opening of a workspace: the first-load decision, the first download when the
// mirror never had one, then the build of the workspace over the account's stores. It shows its
// screens in the window it serves, seen as its host (`hote.h`), and fills the account's state the
// session hands it.
#pragma once

#include "ui/kit/acces.h"

#include <QObject>
#include <QString>

class QThread;

namespace fenetre {
class Hote;
class Session;
struct EtatDuCompte;

class Ouverture : public QObject {
public:
    Ouverture(Hote& hote, Session& session);

    // Opens the workspace of the account `identifiant`, after its first download when needed.
    void ouvrir_espace(const QString& identifiant);

private:
    bool _premier_chargement_necessaire(const QString& identifiant);
    void _ouvrir_espace_pret(const QString& identifiant, QThread* chargement = nullptr);
    void _batir_l_espace(const QString& identifiant, QThread* chargement = nullptr);

    Hote& hote_;
    Session& session_;
    EtatDuCompte& etat_;
    friend struct essai::Acces<Ouverture>;
};

}  // namespace fenetre
