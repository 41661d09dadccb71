/*
 * Hands the catalogue, template number and parent on to TemplateDialog unchanged.
 */
#include "shell/widgets/COptionPage.h"

namespace shell {

COptionPage::COptionPage(const ResourceCatalogue& resources, int templateNumber, QWidget* parent)
    : TemplateDialog(resources, templateNumber, parent) {}

}  // namespace shell
