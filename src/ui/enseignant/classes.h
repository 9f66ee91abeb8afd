// "Mes classes": the teacher's classes on the left, the whole list of the chosen class's pupils on
// the right. Read from the server first, then the read cache, never the mirror; each read tells
// the workspace where what it shows came from. Writes nothing. A double click, Return or the
// right-click « Ouvrir » on a pupil opens his record, read only, when the catalogue lets the
// account's rights open it.
#pragma once

#include "api/enseignant.h"
#include "ui/kit/ecran.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QListWidget;
class QTableWidget;

namespace fiche {
class FicheEleve;
}

namespace ui::classes {

inline const QStringList COLONNES = {QStringLiteral("Nom"), QStringLiteral("Matricule"), QStringLiteral("Sexe")};
inline const QString TITRE = QStringLiteral("Mes classes");
inline const QString RIEN_EN_MEMOIRE =
    QStringLiteral("Pas de connexion, et rien en mémoire : vos classes n'ont pas encore été lues une première fois.");
inline const QString AUCUNE_CLASSE = QStringLiteral("Aucune classe ne vous est affectée cette année.");
inline constexpr int LARGEUR_LISTE = 230;
// Below this width of the screen the list of classes narrows, so that the pupils' columns stay whole.
inline constexpr int ECRAN_ETROIT = 900;
inline constexpr int LARGEUR_LISTE_ETROITE = 150;

class EcranClasses : public ecran::EcranMetier {
    Q_OBJECT
public:
    EcranClasses(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                 QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }

    api::enseignant::Enseignement mien{};
    QList<api::enseignant::Eleve> eleves{};  // the pupils shown, in the table's order
    QListWidget* liste;
    QTableWidget* tableau;
    QPointer<fiche::FicheEleve> fiche;  // the pupil's record last opened, while it is open

    // Whether the account's rights open a pupil's record (read only for a teacher).
    bool ouvre_les_fiches() const;

protected:
    void peupler(const ecran::Demande& demande) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    // The one-line summary of a class: school, level, cycle, the subjects taught there, the room
    // and the marking scale, the empty pieces left out, joined by " · ".
    QString _resume(const api::enseignant::Classe& classe) const;
    // Shows the class at `rang` of the list; nothing outside the list.
    void _sur_classe(int rang);
    // Reads and shows the pupils of a class; handles the failures of that read itself.
    void _remplir(const api::enseignant::Classe& classe);
};

}  // namespace ui::classes
