// The map widget around its canvas (base-map chooser, zoom and full-screen buttons, attribution)
// and the full-screen page.
#include "ui/kit/carte.h"

#include "ui/kit/logo.h"
#include "ui/kit/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace carte {

// Builds the map widget around a Toile and the full-screen page that holds a second one. Carte
// keeps no map state of its own: its setters hand over to the canvas, and the canvas's signals go
// out again as its own. The combo box drives the canvas's base map and the attribution text
// together. PageCarte makes a fresh Carte, fills it with reprendre, relays its picks to the map it
// came from, and on closing runs reprendre the other way, so the two canvases are copied and never
// shared.
Carte::Carte(std::optional<QString> dossier_, bool selectionnable_, bool telecharger_, QWidget* parent,
             bool plein_ecran_)
    : QWidget(parent),
      dossier(std::move(dossier_)),
      selectionnable(selectionnable_),
      telecharger(telecharger_),
      plein_ecran(plein_ecran_) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(4);
    auto* barre = new QHBoxLayout();
    barre->setSpacing(6);
    choix_fond = new QComboBox(this);
    for (const Fond& f : FONDS) choix_fond->addItem(f.nom, f.code);
    // Connected after the items are added: the first addItem already moves the current index from
    // -1 to 0, and _changer_fond would then use toile and mention, which are created further down.
    connect(choix_fond, &QComboBox::currentIndexChanged, this, &Carte::_changer_fond);
    barre->addWidget(choix_fond);
    barre->addStretch(1);
    bouton_moins = new QPushButton(QStringLiteral("−"), this);
    bouton_moins->setFixedWidth(32);
    barre->addWidget(bouton_moins);
    bouton_plus = new QPushButton(QStringLiteral("+"), this);
    bouton_plus->setFixedWidth(32);
    barre->addWidget(bouton_plus);
    if (!plein_ecran) {
        bouton_agrandir = new QPushButton(this);
        bouton_agrandir->setFixedWidth(32);
        // The sign takes the button's whole width, not what the theme's padding leaves of it.
        bouton_agrandir->setStyleSheet(QStringLiteral("padding: 0px;"));
        bouton_agrandir->setToolTip(QStringLiteral("Agrandir la carte"));
        bouton_agrandir->setAccessibleName(QStringLiteral("Agrandir la carte"));
        const QPixmap image = logo::icone(QStringLiteral("arrows-fullscreen"), theme::Theme::actuel().texte, 14);
        if (!image.isNull()) {
            bouton_agrandir->setIcon(QIcon(image));
            bouton_agrandir->setIconSize(QSize(14, 14));
        } else {
            bouton_agrandir->setText(QStringLiteral("⤢"));
        }
        barre->addWidget(bouton_agrandir);
        connect(bouton_agrandir, &QPushButton::clicked, this, [this] { agrandir(); });
    }
    disposition->addLayout(barre);
    toile = new Toile(dossier, selectionnable, telecharger, this);
    toile->setMinimumHeight(HAUTEUR);
    connect(toile, &Toile::position_choisie, this, &Carte::position_choisie);
    connect(toile, &Toile::point_clique, this, &Carte::point_clique);
    connect(toile, &Toile::indisponible, this, &Carte::indisponible);
    disposition->addWidget(toile, 1);
    // The canvas also starts on FONDS.front() and the combo box on index 0, so the three agree
    // before anyone chooses a base map.
    mention = new QLabel(FONDS.front().attribution, this);
    mention->setObjectName(QStringLiteral("SousTitre"));
    mention->setAlignment(Qt::AlignRight);
    disposition->addWidget(mention);
    // No position is given, so the buttons zoom about the centre of the view, whereas the wheel
    // zooms about the cursor.
    connect(bouton_moins, &QPushButton::clicked, this, [this] { toile->zoomer(-1); });
    connect(bouton_plus, &QPushButton::clicked, this, [this] { toile->zoomer(1); });
}

void Carte::centrer(double lat, double lon, std::optional<int> zoom) { toile->centrer(lat, lon, zoom); }

void Carte::poser_epingle(std::optional<double> lat, std::optional<double> lon, bool recadrer) {
    toile->poser_epingle(lat, lon, recadrer);
}

void Carte::poser_rayon(std::optional<int> metres) { toile->poser_rayon(metres); }

void Carte::poser_points(std::vector<Point> points, std::vector<Trajet> trajets, bool cadrer) {
    toile->poser_points(std::move(points), std::move(trajets), cadrer);
}

void Carte::poser_enceintes(std::vector<Enceinte> enceintes) { toile->poser_enceintes(std::move(enceintes)); }

void Carte::eclairer(const QString& identifiant) { toile->eclairer(identifiant); }

QPointF Carte::point_de(double lat, double lon) const {
    const auto [px, py] = toile->vue.pixel(lat, lon);
    return {px, py};
}

void Carte::_changer_fond(int index) {
    // A combo box reports -1 when it has no current item. The other indexes address FONDS
    // directly, because the items were added in its order.
    if (index < 0 || index >= static_cast<int>(FONDS.size())) return;
    const Fond& choisi = FONDS[static_cast<size_t>(index)];
    toile->poser_fond(choisi);
    mention->setText(choisi.attribution);
}

void Carte::reprendre(const Carte& autre) {
    // Goes through the combo box so that the canvas's base map and the attribution follow by way
    // of _changer_fond. When both maps already show the same entry, no signal is sent and nothing
    // needs to change.
    choix_fond->setCurrentIndex(autre.choix_fond->currentIndex());
    const Toile& de = *autre.toile;
    // The fields are copied directly instead of through the setters: no reframing takes place, and
    // the single update at the end repaints for all of them.
    toile->epingle = de.epingle;
    toile->rayon_m = de.rayon_m;
    toile->enceintes = de.enceintes;
    toile->eclaire = de.eclaire;
    toile->points = de.points;
    toile->trajets = de.trajets;
    // The two canvases differ in size, so the place at the middle is carried over, not the view
    // itself. From a 400 by 300 canvas, the place under pixel (200, 150) becomes the centre of
    // this one, at the same zoom.
    const auto [lat, lon] = de.vue.position(de.vue.largeur / 2.0, de.vue.hauteur / 2.0);
    toile->vue = toile->vue.centree(lat, lon, de.vue.zoom);
    toile->update();
}

PageCarte* Carte::agrandir() {
    auto* page = new PageCarte(this);
    page->open();
    return page;
}

PageCarte::PageCarte(Carte* origine)
    : modale::Page(QStringLiteral("Carte"), QStringLiteral("Glisser pour se déplacer, la molette pour zoomer."),
                   origine, modale::COLONNE_DE_LECTURE),
      origine_carte(origine) {
    // The last argument marks the copy as full screen, which leaves out its enlarge button, so a
    // page cannot open another from there.
    carte = new Carte(origine->toile->dossier, origine->selectionnable, origine->telecharger, this, true);
    carte->reprendre(*origine);
    // Whoever listens to the original map hears a position or a point picked on the page as if it
    // had been picked there.
    connect(carte, &Carte::position_choisie, origine, &Carte::position_choisie);
    connect(carte, &Carte::point_clique, origine, &Carte::point_clique);
    corps->addWidget(carte, 1);
    QPushButton* reduire = bouton(QStringLiteral("Réduire"), QStringLiteral("principal"));
    connect(reduire, &QPushButton::clicked, this, &modale::Page::accept);
    connect(this, &modale::Page::finished, this, &PageCarte::_rendre_la_vue);
}

void PageCarte::_rendre_la_vue(int) {
    if (origine) origine_carte->reprendre(*carte);
}

}  // namespace carte
