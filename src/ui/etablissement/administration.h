// The administration summary: ten doors (set-up, accounts, roles, years, year transition,
// marking periods, holidays, pay models, the school's identity, one's own profile), each with the
// figure the server's view gives when it gives one. The doors never depend on that view: when it
// cannot be read, they are drawn without figures and still open their screens.
#pragma once

#include "ui/etablissement/configuration.h"
#include "ui/kit/ecran.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QGridLayout;

namespace ui::etablissement {

class EcranAdministration : public ecran::EcranMetier {
    Q_OBJECT
public:
    static inline const QString TITRE = QStringLiteral("Administration");
    static inline const QString VIDE = QStringLiteral("Aucun compte rattaché à cette école.");
    static inline constexpr int PAR_RANGEE = 3;
    static const QList<Porte>& ENTREES();

    // Entry code -> figure text; an absent code or an empty text: no figure.
    using Chiffres = QHash<QString, QString>;

    EcranAdministration(api::client::ClientApi* client, const capacites::Capacites* capacites,
                        cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    // The codes of every screen the workspace built; none until it says: every door is drawn.
    std::optional<QSet<QString>> ouvrables{};
    QGridLayout* grille = nullptr;
    // The cards drawn last, in reading order.
    QList<widgets::Carte*> cartes{};

    bool veut_les_codes_ouvrables() const override { return true; }
    void poser_codes_ouvrables(const QSet<QString>& codes) override;

    // The first year served as active; none when no year is.
    static std::optional<api::etablissement::Annee> active(const api::etablissement::Administration& etat);
    // What each card says as a figure, empty when the server does not say it.
    static Chiffres chiffres(const api::etablissement::Administration& etat,
                             const std::optional<api::etablissement::Annee>& active);
    // "École · 12 comptes · année 2025-2026", the empty pieces left out; VIDE when all are.
    static QString sous_titre(const api::etablissement::Administration& etat,
                              const std::optional<api::etablissement::Annee>& active);

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _dessiner(const Chiffres& chiffres);
    widgets::Carte* _carte(const QString& code, const QString& titre, const QString& phrase, const QString& chiffre);
};

}  // namespace ui::etablissement
