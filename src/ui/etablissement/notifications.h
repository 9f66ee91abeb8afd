// The notifications screen: what the school's server signalled to the signed-in person, one row
// per notification in the server's order, with two gestures (mark the current one read, mark all
// read) that go through the write road and are shown at once, and kept in the read cache so that
// a notification read without network stays read on this workstation until the server agrees.
#pragma once

#include "ui/etablissement/etablissement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QPushButton;

namespace ui::etablissement {

class EcranNotifications : public EcranListe<api::etablissement::Notification> {
    Q_OBJECT
public:
    static inline const QString TITRE = QStringLiteral("Notifications");
    static inline const QString VIDE = QStringLiteral("Rien à signaler.");
    static inline const int ETIRE = 3;
    static const QStringList& COLONNES();
    // The path of the list, and of the cache entry this screen writes back.
    static inline const QString CHEMIN = QStringLiteral("/notifications/");
    // The status bar's detail while a gesture waits on this workstation.
    static inline const QString GARDE = QStringLiteral("gardé sur ce poste");

    EcranNotifications(api::client::ClientApi* client, const capacites::Capacites* capacites,
                       cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    // The last list read, in the server's order, with the gestures made since.
    QList<api::etablissement::Notification> lignes{};
    QPushButton* bouton_lue = nullptr;
    QPushButton* bouton_tout = nullptr;
    QPushButton* bouton_ouvrir = nullptr;

    std::pair<std::vector<api::etablissement::Notification>, QString>
    aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::Notification& ligne) const override;
    Cible cible(const api::etablissement::Notification& ligne) const override;
    void gestes_de_ligne(widgets::MenuContextuel* menu, int rang,
                         const api::etablissement::Notification& ligne) override;
    // Marks an unread notification read first, then opens what it speaks of.
    void ouvrir_ligne(int rang) override;

    void marquer_lue();
    void tout_lu();

    // "5 notifications · 2 non lues"; empty for no notification.
    static QString sous_titre(const QList<api::etablissement::Notification>& lignes);
    // The list as this screen writes it back into the read cache.
    static Json en_json(const QList<api::etablissement::Notification>& lignes);

protected:
    void _sur_selection() override;

private:
    void _ouvrir_la_courante();
    void _poser(const QString& url, const QString& libelle, const QString& identifiant, const QStringList& lues);

    // The notification of the selected row (the lowest, should several be); none without one.
    std::optional<api::etablissement::Notification> _courante() const;
};

}  // namespace ui::etablissement
