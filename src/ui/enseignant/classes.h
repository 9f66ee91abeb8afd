// "Mes classes": the teacher's classes on the left, the whole list of the chosen class's pupils on
// the right. Read from the server first, then the read cache, never the mirror; each read tells
// the workspace where what it shows came from. Writes nothing.
#pragma once

#include "api/enseignant.h"
#include "ui/kit/ecran.h"

#include <QString>
#include <QStringList>

class QListWidget;
class QTableWidget;

namespace ui::classes {

inline const QStringList COLONNES = {QStringLiteral("Nom"), QStringLiteral("Matricule"), QStringLiteral("Sexe")};
inline const QString TITRE = QStringLiteral("Mes classes");
inline const QString RIEN_EN_MEMOIRE =
    QStringLiteral("Pas de connexion, et rien en mémoire : vos classes n'ont pas encore été lues une première fois.");
inline const QString AUCUNE_CLASSE = QStringLiteral("Aucune classe ne vous est affectée cette année.");
inline constexpr int LARGEUR_LISTE = 230;

class EcranClasses : public ecran::EcranMetier {
    Q_OBJECT
public:
    EcranClasses(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                 QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }

    api::enseignant::Enseignement mien{};
    QListWidget* liste;
    QTableWidget* tableau;

protected:
    void peupler(const ecran::Demande& demande) override;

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
