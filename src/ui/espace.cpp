#include "ui/espace.h"

#include "ui/logo.h"
#include "ui/modale.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace espace {

namespace {

// A screen not built yet: its placeholder, titled as its entry.
Fabrique a_venir(const QString& code, const QString& titre) {
    return [code, titre](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        return static_cast<ecran::EcranMetier*>(new EcranAVenir(code, titre, client, capacites, cache));
    };
}

Registre avec_titres(const QList<std::pair<QString, QString>>& titres) {
    Registre r;
    for (const auto& [code, titre] : titres) r.append({code, a_venir(code, titre)});
    return r;
}

// The workspace's own screens, in registry order.
const Registre& propres() {
    static const Registre r = avec_titres({
        {QStringLiteral("accueil"), QStringLiteral("Accueil")},
        {QStringLiteral("classes"), QStringLiteral("Mes classes")},
        {QStringLiteral("emploi_du_temps"), QStringLiteral("Emploi du temps")},
        {QStringLiteral("notes"), QStringLiteral("Notes")},
        {QStringLiteral("appel"), QStringLiteral("Appel")},
        {QStringLiteral("grand_livre"), QStringLiteral("Grand livre")},
        {QStringLiteral("cahier"), QStringLiteral("Cahier de textes")},
        {QStringLiteral("equipe"), QStringLiteral("Équipe pédagogique")},
        {QStringLiteral("paie"), QStringLiteral("Paie")},
        {QStringLiteral("profil"), QStringLiteral("Profil")},
        {QStringLiteral("passage_annee"), QStringLiteral("Passage d'année")},
    });
    return r;
}

// The establishment screens, in their own order, until their module declares its table.
const Registre& etablissement() {
    static const Registre r = avec_titres({
        {QStringLiteral("encaissements"), QStringLiteral("Encaissements")},
        {QStringLiteral("impayes"), QStringLiteral("Impayés")},
        {QStringLiteral("finances"), QStringLiteral("Finances")},
        {QStringLiteral("rentabilite"), QStringLiteral("Rentabilité")},
        {QStringLiteral("eleves"), QStringLiteral("Élèves")},
        {QStringLiteral("parents"), QStringLiteral("Familles")},
        {QStringLiteral("direction"), QStringLiteral("Direction")},
        {QStringLiteral("ecoles"), QStringLiteral("Écoles")},
        {QStringLiteral("enseignants"), QStringLiteral("Enseignants")},
        {QStringLiteral("absences"), QStringLiteral("Absences")},
        {QStringLiteral("configuration"), QStringLiteral("Configuration")},
        {QStringLiteral("administration"), QStringLiteral("Administration")},
        {QStringLiteral("notifications"), QStringLiteral("Notifications")},
    });
    return r;
}

QIcon icone_du_volet(const QString& nom) {
    const theme::Theme& t = theme::Theme::actuel();
    const QPixmap normale = logo::icone(nom, t.texte_faible, 16);
    if (normale.isNull()) return {};
    QIcon icone(normale);
    const QPixmap choisie = logo::icone(nom, t.accent_doux, 16);
    if (!choisie.isNull()) {
        icone.addPixmap(choisie, QIcon::Selected);
        const QPixmap active = logo::icone(nom, t.texte, 16);
        icone.addPixmap(active.isNull() ? normale : active, QIcon::Active);
    }
    return icone;
}

}  // namespace

// ---- Registry ------------------------------------------------------------------------------

Registre fusionner(const Registre& propres_, const Registre& etablissement_) {
    Registre r = propres_;
    for (const auto& [code, fabrique_] : etablissement_) {
        bool remplace = false;
        for (auto& entree : r) {
            if (entree.first == code) {
                entree.second = fabrique_;
                remplace = true;
                break;
            }
        }
        if (!remplace) r.append({code, fabrique_});
    }
    return r;
}

const Registre& ECRANS() {
    static const Registre r = fusionner(propres(), etablissement());
    return r;
}

QStringList codes_du_registre() {
    QStringList codes;
    for (const auto& entree : ECRANS()) codes.append(entree.first);
    return codes;
}

const Fabrique* fabrique_de(const QString& code) {
    for (const auto& entree : ECRANS())
        if (entree.first == code) return &entree.second;
    return nullptr;
}

EcranAVenir::EcranAVenir(const QString& code_, const QString& titre, api::client::ClientApi* client,
                         const capacites::Capacites* capacites, cache::Cache* cache, QWidget* parent)
    : EcranMetier(titre, client, capacites, cache, parent), code(code_) {
    corps->addWidget(discret(PHRASE));
    corps->addStretch(1);
}

void EcranAVenir::peupler(const ecran::Demande&) {}

// ---- Gesture tables ------------------------------------------------------------------------

const TableDesGestes& BOUTONS_DES_GESTES() {
    static const TableDesGestes t = {
        {QStringLiteral("nouveau"), {QStringLiteral("bouton_nouveau")}},
        {QStringLiteral("modifier"), {QStringLiteral("bouton_modifier")}},
        {QStringLiteral("supprimer"), {QStringLiteral("bouton_supprimer")}},
        {QStringLiteral("ouvrir"),
         {QStringLiteral("bouton_fiche"), QStringLiteral("bouton_fiche_eleve"), QStringLiteral("bouton_ouvrir")}},
        {QStringLiteral("pdf"),
         {QStringLiteral("bouton_pdf"), QStringLiteral("bouton_pdf_groupe"), QStringLiteral("bouton_imprimer"),
          QStringLiteral("bouton_recu")}},
        {QStringLiteral("exporter"), {QStringLiteral("bouton_exporter")}},
        {QStringLiteral("importer"), {QStringLiteral("bouton_importer")}},
        {QStringLiteral("graphique"), {QStringLiteral("bouton_graphique")}},
    };
    return t;
}

const TableDesGestes& LIBELLES_DES_GESTES() {
    static const TableDesGestes t = {
        {QStringLiteral("exporter"), {QStringLiteral("Exporter")}},
        {QStringLiteral("importer"), {QStringLiteral("Importer")}},
        {QStringLiteral("pdf"),
         {QStringLiteral("PDF"), QStringLiteral("Imprimer"), QStringLiteral("Voir le reçu"),
          QStringLiteral("Voir la fiche PDF"), QStringLiteral("Aperçu")}},
        {QStringLiteral("graphique"), {QStringLiteral("Graphique")}},
    };
    return t;
}

const QList<std::pair<QString, QString>>& ABSENTS() {
    static const QList<std::pair<QString, QString>> t = {
        {QStringLiteral("nouveau"), QStringLiteral("Rien à créer sur cet écran")},
        {QStringLiteral("modifier"), QStringLiteral("Choisissez une ligne à modifier")},
        {QStringLiteral("supprimer"), QStringLiteral("Rien à supprimer ici")},
        {QStringLiteral("ouvrir"), QStringLiteral("Choisissez une ligne à ouvrir")},
        {QStringLiteral("pdf"), QStringLiteral("Pas de document pour cet écran")},
        {QStringLiteral("exporter"), QStringLiteral("Pas de tableau à exporter ici")},
        {QStringLiteral("importer"), QStringLiteral("Pas d'import sur cet écran")},
        {QStringLiteral("graphique"), QStringLiteral("Pas de graphique sur cet écran")},
        {QStringLiteral("chercher"), QStringLiteral("Pas de recherche sur cet écran")},
    };
    return t;
}

// ---- Volet ---------------------------------------------------------------------------------

Volet::Volet(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Volet"));
    setFixedWidth(LARGEUR_VOLET);
    titre = new QLabel(this);
    titre->setObjectName(QStringLiteral("TitreVolet"));
    titre->setTextFormat(Qt::PlainText);
    liste = new QListWidget(this);
    liste->setObjectName(QStringLiteral("ListeVolet"));
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setTextElideMode(Qt::ElideRight);
    liste->setIconSize(QSize(16, 16));
    connect(liste, &QListWidget::currentRowChanged, this, &Volet::_sur_ligne);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(12, 16, 12, 12);
    disposition->setSpacing(10);
    disposition->addWidget(titre);
    disposition->addWidget(liste, 1);
}

void Volet::remplir(const menu::Groupe& groupe, const QList<menu::Entree>& entrees) {
    titre->setText(groupe.libelle.toUpper());
    const bool bloque = liste->blockSignals(true);
    liste->clear();
    _codes.clear();
    std::optional<QString> section;
    for (const menu::Entree& entree : entrees) {
        if (!section || *section != entree.section) {
            section = entree.section;
            if (!entree.section.isEmpty()) {
                auto* ligne = new QListWidgetItem(entree.section.toUpper());
                ligne->setFlags(Qt::NoItemFlags);
                ligne->setData(Qt::UserRole, QStringLiteral("section"));
                liste->addItem(ligne);
                _codes.append(QString());
            }
        }
        auto* ligne = new QListWidgetItem(entree.libelle);
        const QString icone = entree.fichier_icone();
        if (!icone.isEmpty()) {
            const QIcon dessin = icone_du_volet(icone);
            if (!dessin.isNull()) ligne->setIcon(dessin);
        }
        ligne->setToolTip(entree.description.isEmpty() ? entree.libelle
                                                       : entree.libelle + QStringLiteral(" — ") + entree.description);
        liste->addItem(ligne);
        _codes.append(entree.code);
    }
    liste->blockSignals(bloque);
}

void Volet::choisir(const QString& code) {
    const qsizetype rang = _codes.indexOf(code);
    if (rang < 0) return;
    liste->setCurrentRow(static_cast<int>(rang));
}

QStringList Volet::codes() const {
    QStringList codes;
    for (const QString& code : _codes)
        if (!code.isEmpty()) codes.append(code);
    return codes;
}

void Volet::_sur_ligne(int rang) {
    if (rang < 0 || rang >= _codes.size() || rang >= liste->count()) return;
    const QString code = _codes.at(rang);
    if (!code.isEmpty()) Q_EMIT ouvre(code);
}

// ---- FilAriane -----------------------------------------------------------------------------

FilAriane::FilAriane(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FilAriane"));
    setFixedHeight(HAUTEUR);
    _h = new QHBoxLayout(this);
    _h->setContentsMargins(12, 0, 16, 0);
    _h->setSpacing(4);
    bouton_precedent = _fleche(QStringLiteral("←"), QStringLiteral("Précédent (Alt ←)"));
    connect(bouton_precedent, &QPushButton::clicked, this, &FilAriane::precedent);
    bouton_suivant = _fleche(QStringLiteral("→"), QStringLiteral("Suivant (Alt →)"));
    connect(bouton_suivant, &QPushButton::clicked, this, &FilAriane::suivant);
    _h->addSpacing(8);
    _chemin = new QHBoxLayout;
    _chemin->setSpacing(2);
    _h->addLayout(_chemin);
    _h->addStretch(1);
}

QPushButton* FilAriane::_fleche(const QString& texte, const QString& infobulle) {
    auto* bouton = new QPushButton(texte, this);
    bouton->setObjectName(QStringLiteral("FlecheAriane"));
    bouton->setToolTip(infobulle);
    bouton->setFixedSize(30, 26);
    bouton->setCursor(Qt::PointingHandCursor);
    _h->addWidget(bouton);
    return bouton;
}

void FilAriane::poser(const QList<Maillon>& maillons, bool peut_reculer, bool peut_avancer) {
    bouton_precedent->setEnabled(peut_reculer);
    bouton_suivant->setEnabled(peut_avancer);
    while (_chemin->count() > 0) {
        QLayoutItem* element = _chemin->takeAt(0);
        if (QWidget* w = element->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete element;
    }
    const qsizetype nombre = maillons.size();
    for (qsizetype n = 0; n < nombre; ++n) {
        const auto& [libelle, rang] = maillons.at(n);
        if (n > 0) {
            auto* separateur = new QLabel(QStringLiteral("›"), this);
            separateur->setObjectName(QStringLiteral("SeparateurAriane"));
            _chemin->addWidget(separateur);
        }
        const bool dernier = n == nombre - 1;
        if (rang < 0 || dernier) {
            auto* etiquette = new QLabel(libelle, this);
            etiquette->setTextFormat(Qt::PlainText);
            etiquette->setObjectName(dernier ? QStringLiteral("MaillonCourant") : QStringLiteral("MaillonRepere"));
            _chemin->addWidget(etiquette);
            continue;
        }
        auto* lien = new QPushButton(libelle, this);
        lien->setObjectName(QStringLiteral("MaillonAriane"));
        lien->setCursor(Qt::PointingHandCursor);
        const int cible = rang;
        connect(lien, &QPushButton::clicked, this, [this, cible] { Q_EMIT aller(cible); });
        _chemin->addWidget(lien);
    }
}

QString FilAriane::texte() const {
    QStringList morceaux;
    for (int i = 0; i < _chemin->count(); ++i) {
        QWidget* w = _chemin->itemAt(i)->widget();
        if (!w || w->objectName() == QStringLiteral("SeparateurAriane")) continue;
        if (auto* etiquette = qobject_cast<QLabel*>(w))
            morceaux.append(etiquette->text());
        else if (auto* bouton = qobject_cast<QPushButton*>(w))
            morceaux.append(bouton->text());
    }
    return morceaux.join(QStringLiteral(" › "));
}

// ---- PileDesEcrans -------------------------------------------------------------------------

PileDesEcrans::PileDesEcrans(QWidget* parent) : QStackedWidget(parent) {
    connect(this, &QStackedWidget::currentChanged, this, &PileDesEcrans::_placer);
}

void PileDesEcrans::poser_flottant(QWidget* bouton) {
    bouton->setParent(this);
    bouton->show();
    flottant = bouton;
    _placer();
}

void PileDesEcrans::resizeEvent(QResizeEvent* evenement) {
    QStackedWidget::resizeEvent(evenement);
    _placer();
}

void PileDesEcrans::_placer(int) {
    if (!flottant) return;
    flottant->adjustSize();
    flottant->move(width() - flottant->width() - MARGE, height() - flottant->height() - MARGE);
    flottant->raise();
}

// ---- Espace --------------------------------------------------------------------------------

Espace::Espace(QWidget* parent) : QWidget(parent) {}

std::pair<QString, QString> Espace::_libelle_de(const QString& code) const {
    QStringList vus;
    return libelle_de(code, vus);
}

std::pair<QString, QString> Espace::libelle_de(const QString& code, QStringList& vus) const {
    for (const auto& [groupe, entrees] : groupes)
        for (const menu::Entree& entree : entrees)
            if (entree.code == code) return {groupe.libelle, entree.libelle};
    const menu::Entree* cachee = nullptr;
    for (const menu::Entree& entree : cachees) {
        if (entree.code == code) {
            cachee = &entree;
            break;
        }
    }
    if (!cachee) return {QString(), code};
    const QString prefixe = QString::fromLatin1(menu::PREFIXE_RESSOURCE);
    const QString nom = code.mid(prefixe.size());
    QString parent;
    for (const auto& [enfant, pere] : menu::SOUS_PAGES()) {
        if (enfant == nom) {
            parent = prefixe + pere;
            break;
        }
    }
    QString groupe;
    // A chain that came back to a code already seen stops there, with no group.
    vus.append(code);
    if (!parent.isEmpty() && parent != code && !vus.contains(parent)) groupe = libelle_de(parent, vus).first;
    return {groupe, cachee->libelle};
}

void Espace::_dessiner_le_fil() {
    if (!fil) return;
    QList<Maillon> chemin;
    const int longueur = static_cast<int>(historique.size());
    if (position >= 0 && position < longueur) {
        int racine = position;
        while (racine > 0 && historique.at(racine).code.isEmpty()) --racine;
        const Etape& etape_racine = historique.at(racine);
        int premier = racine;
        if (!etape_racine.code.isEmpty()) {
            const auto [groupe, ecran] = _libelle_de(etape_racine.code);
            if (!groupe.isEmpty() && groupe != ecran) chemin.append({groupe, -1});
            chemin.append({ecran, racine});
            premier = racine + 1;
        }
        for (int i = premier; i <= position; ++i) {
            QWidget* w = historique.at(i).widget;
            QString titre;
            if (auto* page = qobject_cast<modale::Page*>(w))
                titre = page->titre_court();
            else if (w)
                titre = w->windowTitle();
            chemin.append({titre, i});
        }
    }
    fil->poser(chemin, position > 0, position < longueur - 1);
}

void Espace::montrer_l_etape() {
    if (pages && position >= 0 && position < historique.size()) {
        QWidget* w = historique.at(position).widget;
        if (w && pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
    }
    _dessiner_le_fil();
}

void Espace::precedent() {
    if (position <= 0) return;
    --position;
    montrer_l_etape();
}

void Espace::suivant() {
    if (position + 1 >= historique.size()) return;
    ++position;
    montrer_l_etape();
}

void Espace::aller_au_rang(int rang) {
    if (rang < 0 || rang >= historique.size() || rang == position) return;
    position = rang;
    montrer_l_etape();
}

void Espace::mousePressEvent(QMouseEvent* evenement) {
    if (evenement->button() == Qt::BackButton) {
        precedent();
        return;
    }
    if (evenement->button() == Qt::ForwardButton) {
        suivant();
        return;
    }
    QWidget::mousePressEvent(evenement);
}

}  // namespace espace
