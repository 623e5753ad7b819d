# Two top-level elements make a fragment: well-formed once wrapped in one element.
{ echo '<w>'; cat two.xml; echo '</w>'; } | xmllint --xpath 'count(/w/*)' -
