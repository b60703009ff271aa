/*
 * Both accessors read the template list whose address the frame keeps in its second data word,
 * treating a null list as empty.
 */
#include "I3cGenericFrame.h"

unsigned I3cGenericFrame::GetData2Length() const
{
    const I3C::TemplateList* list = GetTemplates();
    return list != nullptr ? static_cast<unsigned>( list->size() ) : 0u;
}

const std::string& I3cGenericFrame::GetTemplate( unsigned n ) const
{
    static const std::string sNone;
    const I3C::TemplateList* list = GetTemplates();
    if( list == nullptr || n >= list->size() )
        return sNone;
    return ( *list )[ n ];
}
