// The school office's lists on the list skeleton: pupils (with a class menu that follows the
// viewed school), families, schools, teachers and absences. Each reads the school's server first
// and the read cache when it does not answer; the search and the class go to the server, which
// bounds its answer and counts every match. None checks a right: the server's menu already did.
#pragma once

#include "ui/etablissement/etablissement.h"

#include <optional>

namespace ui::etablissement {

// The request's search and class as query parameters: `q` only from two characters on, `classe`
// only when one is chosen. Never the school nor the year (the read road adds them).
api::enseignant::Parametres parametres(const ecran::Demande& demande);

// --- Pupils ------------------------------------------------------------------------------------

class EcranScolarite : public EcranListe<api::etablissement::EleveInscrit> {
public:
    // Fee status code -> label, tone.
    static const Table& ETIQUETTES();
    static inline const QString TOUTES = QStringLiteral("Toutes les classes");

    EcranScolarite(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                   QWidget* parent = nullptr);

    // The school the class menu was last filled for ("" for the whole scope); none before.
    std::optional<QString> classes_pour{};

    // The skeleton's request, without a class chosen in another school's menu.
    ecran::Demande demande() const override;
    std::pair<std::vector<api::etablissement::EleveInscrit>, QString>
    aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::EleveInscrit& ligne) const override;
    Cible cible(const api::etablissement::EleveInscrit& ligne) const override;

protected:
    QComboBox* fabriquer_filtre() override;
    void peupler(const ecran::Demande& demande) override;
    // Refills the class menu when the viewed school changed; a failed read hides it quietly.
    void _remplir_classes(const ecran::Demande& demande);
    void _sur_filtre(int rang);

private:
    // Set only while the class menu is refilled: its own index changes ask for no load.
    bool _remplissage = false;
};

// --- Families, schools, teachers ---------------------------------------------------------------

class EcranFamilles : public EcranListe<api::etablissement::Tuteur> {
public:
    EcranFamilles(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                  QWidget* parent = nullptr);
    std::pair<std::vector<api::etablissement::Tuteur>, QString> aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::Tuteur& ligne) const override;
    Cible cible(const api::etablissement::Tuteur& ligne) const override;
};

class EcranEcoles : public EcranListe<api::etablissement::EcoleDuPerimetre> {
public:
    EcranEcoles(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                QWidget* parent = nullptr);
    std::pair<std::vector<api::etablissement::EcoleDuPerimetre>, QString>
    aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::EcoleDuPerimetre& ligne) const override;
    Cible cible(const api::etablissement::EcoleDuPerimetre& ligne) const override;
};

class EcranEnseignants : public EcranListe<api::etablissement::EnseignantDuPerimetre> {
public:
    EcranEnseignants(api::client::ClientApi* client, const capacites::Capacites* capacites,
                     cache::Cache* cache = nullptr, QWidget* parent = nullptr);
    std::pair<std::vector<api::etablissement::EnseignantDuPerimetre>, QString>
    aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::EnseignantDuPerimetre& ligne) const override;
    Cible cible(const api::etablissement::EnseignantDuPerimetre& ligne) const override;
};

// --- Absences ----------------------------------------------------------------------------------

class EcranAbsences : public EcranListe<api::etablissement::Absence> {
public:
    // Justification status code -> tone; any other code is neutral.
    static const Table& TONS();
    static inline const QString TON_PAR_DEFAUT = QStringLiteral("neutre");

    EcranAbsences(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                  QWidget* parent = nullptr);
    // The rows, and the subtitle built from the server's own counts.
    std::pair<std::vector<api::etablissement::Absence>, QString> aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::Absence& ligne) const override;
    // The absent pupil when the mirror's absence names one; the absence itself otherwise.
    Cible cible(const api::etablissement::Absence& ligne) const override;
};

// "240 absences · 3 justificatifs à traiter · 1 devoir à rendre · les 200 plus récentes sont
// affichées"; "" when there is neither a row nor homework due.
QString resume_des_absences(const api::etablissement::VieScolaire& vie);

}  // namespace ui::etablissement
