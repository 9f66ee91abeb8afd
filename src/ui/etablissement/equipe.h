// The teaching-team screen: for one class at a time, one row per subject of its level with the
// teacher who holds it, and the class's head teacher. It reads the mirror only, so it works the
// same without network; every write leaves through the write road and its outcome lands in the
// mirror at once. A holder or head teacher who is not among the listed teachers (not pulled yet,
// or of another school) is offered by the name the mirror row gives him, so that a row nobody
// touched writes nothing.
#pragma once

#include "regles/equipe.h"
#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace selecteur {
class Selecteur;
}

namespace ui::equipe {

inline const QStringList COLONNES = {QStringLiteral("Matière"), QStringLiteral("Enseignant")};
// The status bar's detail after a save that left writes waiting.
inline const QString GARDE = QStringLiteral("gardé sur ce poste");

class EcranEquipe : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranEquipe>;

public:
    static inline const QString TITRE = QStringLiteral("Équipe pédagogique");
    static inline const QString RIEN_EN_MEMOIRE =
        QStringLiteral("Le miroir n'est pas ouvert : synchronisez une première fois.");
    static inline const QString AUCUNE_CLASSE = QStringLiteral("Aucune classe dans le miroir.");
    static inline const QString RIEN_N_A_CHANGE = QStringLiteral("Rien n'a changé.");

    EcranEquipe(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }
    QComboBox* choix_classe() const override;
    QStringList classes() const override;

    // The class whose id is the class chooser's current data; none without one.
    std::optional<Json> classe() const;
    // The choices as entered: subject id to teacher id (empty: nobody).
    Json choix() const;
    // The save, run by the button.
    void enregistrer();

    std::vector<Json> lignes_classes{};  // the classes of the last load, by name
    std::vector<Json> enseignants{};     // the teachers of the last load, by full name
    std::vector<::equipe::Rangee> rangees{};
    selecteur::Selecteur* choix_classe_ = nullptr;
    selecteur::Selecteur* choix_principal = nullptr;
    QPushButton* bouton_enregistrer = nullptr;
    QTableWidget* tableau = nullptr;

    // « 6e A · 12 matières au programme · 9 tenues », « 6e A · aucune matière au programme de ce niveau ».
    static QString sous_titre(const QString& nom, const std::vector<::equipe::Rangee>& rangees);
    // « 3 changements enregistrés. », « 2 changements gardés sur ce poste, envoyés au retour de la connexion. ».
    static QString bilan(int faits, int differes);

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _dessiner();
    // After a refusal: the grid read again from the mirror, the choices kept as entered.
    void _relire_en_gardant_les_choix();

    bool remplissage_ = false;
    // Assignment id to its holder's name, as the mirror row gives it, for the class shown.
    std::vector<std::pair<QString, QString>> noms_des_titulaires_{};

    // The full name of the listed teacher of that id; empty when none is listed.
    QString _nom(const QString& enseignant) const;
    // A teacher chooser on `courant`; a holder who is not listed is offered under `nom_hors_liste`.
    selecteur::Selecteur* _selecteur(const QString& courant, const QString& nom_hors_liste) const;
};

}  // namespace ui::equipe
